/*
 * Owns the curves in a map ordered by id and keeps their sink providers in the registry, when one
 * is set, for as long as the curves are in the map. A load first counts curves and segments in the
 * XML, then builds curve by curve and empties the collection if one is refused. Where listeners
 * are told of a deletion, the order is fixed: the disposer first, then the registry, then the
 * curve is freed.
 */
#include "arrangement/AutomationCurves.h"

#include "arrangement/CurveSinkProvider.h"
#include "foundation/files/XmlHelpers.h"
#include "mappings/base/SinkProviders.h"
#include "patterns/IntAttribute.h"

#include <cmath>
#include <iterator>

namespace arrange
{

namespace
{

// NaN has no place in 0..1; it reads as the value of a missing child.
double readUnitValue(const juce::XmlElement& segment, juce::StringRef tag)
{
    const auto value = xml::getChildDouble(segment, tag, 0.0);
    // NaN has to be caught before the clamp, because comparisons with it are false and it would
    // pass through unchanged; 1.5 simply becomes 1.
    return std::isnan(value) ? 0.0 : juce::jlimit(0.0, 1.0, value);
}

} // namespace

AutomationCurves::AutomationCurves(zu::AsyncButler& asyncButler) : butler(asyncButler) {}

AutomationCurves::~AutomationCurves()
{
    for (const auto& entry : curves)
        unregister(*entry.second);
}

Curve* AutomationCurves::curveAt(int index) const
{
    if (!juce::isPositiveAndBelow(index, getNumCurves()))
        return nullptr;

    // Walks the map from its start, so the cost grows with the index.
    return std::next(curves.begin(), index)->second.get();
}

Curve* AutomationCurves::find(int id) const
{
    const auto found = curves.find(id);
    return found != curves.end() ? found->second.get() : nullptr;
}

int AutomationCurves::freeId() const
{
    int id = 1;
    // Counts up while the ids are consecutive and stops at the first gap; lower_bound() skips ids
    // below 1. Ids -3, 1, 2, 5 give 3.
    for (auto it = curves.lower_bound(1); it != curves.end() && it->first == id; ++it)
        ++id;

    return id;
}

juce::String AutomationCurves::uniqueName() const
{
    auto isUsed = [this](const juce::String& name)
    {
        for (const auto& entry : curves)
            if (entry.second->getName() == name)
                return true;

        return false;
    };

    const juce::String base("automation curve");
    if (!isUsed(base))
        return base;

    // The loop ends because the curves can use up only so many names: with three curves, 4 is the
    // highest number it can reach.
    for (int n = 2;; ++n)
    {
        const auto candidate = base + " (" + juce::String(n) + ")";
        if (!isUsed(candidate))
            return candidate;
    }
}

Curve* AutomationCurves::createCurve(int id, const juce::String& name)
{
    // This check must come before curves[id], or the slot of an existing curve would be
    // overwritten and that curve deleted without its listeners being told.
    if (curves.count(id) != 0)
        return nullptr;

    auto& slot = curves[id];
    slot = std::make_unique<Curve>(butler, id, name);

    if (sinkProviders != nullptr)
        sinkProviders->add(slot->getSinkProvider());

    return slot.get();
}

void AutomationCurves::setSinkProviders(controller::SinkProviders* registry)
{
    if (registry == sinkProviders)
        return;

    // Has to run while sinkProviders still points to the old registry, as unregister() works
    // through that member.
    for (const auto& entry : curves)
        unregister(*entry.second);

    sinkProviders = registry;

    if (sinkProviders != nullptr)
        for (const auto& entry : curves)
            sinkProviders->add(entry.second->getSinkProvider());
}

void AutomationCurves::removeCurve(int id)
{
    const auto found = curves.find(id);
    if (found == curves.end())
        return;

    // The curve is still in the map and its provider still registered while the listeners run, so
    // find(id) works in their callbacks.
    disposer.dispose(found->second.get());

    // The listeners may have removed curves themselves; look the id up again.
    const auto still = curves.find(id);
    if (still == curves.end())
        return;

    unregister(*still->second);
    curves.erase(still);
}

bool AutomationCurves::doSave(juce::XmlElement& element)
{
    if (curves.empty())
        return false;

    for (const auto& [id, curve] : curves)
    {
        auto* curveElement = element.createNewChildElement("Curve");
        curveElement->setAttribute("Id", id);
        xml::addChildText(*curveElement, "Name", curve->getName());
        xml::addChildText(*curveElement, "Colour", curve->getColour().toString());

        for (int i = 0; i < curve->getNumSegments(); ++i)
        {
            const auto segment = curve->getSegment(i);
            auto* segmentElement = curveElement->createNewChildElement("CurveSegment");
            xml::addChildText(*segmentElement, "Start", segment.start);
            xml::addChildText(*segmentElement, "Curvature", segment.curvature);
            xml::addChildText(*segmentElement, "Length", segment.length);
        }

        curve->getPropertiesSettings().saveToXml(*curveElement->createNewChildElement("OpenPropertyGroups"));
    }

    return true;
}

bool AutomationCurves::fitsTheLimits(const juce::XmlElement& element)
{
    // Elements with one id make one curve, so their segments count together.
    std::map<int, int> segmentsById;

    for (const auto* curveElement : element.getChildWithTagNameIterator("Curve"))
    {
        // The id is read as loadCurve() reads it, so both group the elements alike. A new id adds
        // an entry, so the map's size counts distinct ids: 1024 pass, one more is refused.
        auto& segments = segmentsById[pattern::readIntAttribute(*curveElement, "Id", 0)];
        if ((int)segmentsById.size() > maxCurves)
            return false;

        for (const auto* segment : curveElement->getChildWithTagNameIterator("CurveSegment"))
        {
            juce::ignoreUnused(segment);
            // Two elements with the same id and 40000 segments each are refused at the 65537th
            // segment, though either alone would pass.
            if (++segments > maxSegmentsPerCurve)
                return false;
        }
    }

    return true;
}

bool AutomationCurves::doLoad(const juce::XmlElement& element)
{
    if (!fitsTheLimits(element))
    {
        doClear();
        return false;
    }

    for (const auto* curveElement : element.getChildWithTagNameIterator("Curve"))
    {
        if (!loadCurve(*curveElement))
        {
            // Curves built before the refused one go as well, so a load leaves all of its curves
            // or none. This path sends no broadcast; the disposer's listeners are told instead.
            doClear();
            return false;
        }
    }

    // One broadcast stands for the whole load, since createCurve() sends none.
    broadcast();
    return true;
}

bool AutomationCurves::loadCurve(const juce::XmlElement& curveElement)
{
    const auto id = pattern::readIntAttribute(curveElement, "Id", 0);
    createCurve(id, xml::getChildText(curveElement, "Name", {}));

    // A second "Curve" with an id already loaded adds to the first one.
    auto* curve = find(id);
    jassert(curve != nullptr);

    // For a repeated id this replaces the colour set by the earlier element, while the name stays
    // the earlier one, because createCurve() did nothing the second time.
    curve->setColour(juce::Colour::fromString(xml::getChildText(curveElement, "Colour", {})));

    if (const auto* groups = curveElement.getChildByName("OpenPropertyGroups"))
        curve->getPropertiesSettings().loadFromXml(*groups);

    for (const auto* segment : curveElement.getChildWithTagNameIterator("CurveSegment"))
        curve->insertSegment(-1, readUnitValue(*segment, "Start"), readUnitValue(*segment, "Curvature"),
                             std::max<std::int64_t>(0, xml::getChildInt64(*segment, "Length", 0)));

    // Runs after each element, so with a repeated id the curve must end in length 0 after the
    // first element too. A curve with lengths 480, 0 passes; one with 480 alone is refused.
    const auto segmentCount = curve->getNumSegments();
    return segmentCount > 0 && curve->getSegment(segmentCount - 1).length == 0;
}

void AutomationCurves::doClear()
{
    // Listeners hear about each curve in id order while all of them still exist.
    for (const auto& entry : curves)
    {
        // Unlike removeCurve(), this loop needs the map left alone while the listeners run,
        // because it goes on using the entry afterwards.
        disposer.dispose(entry.second.get());
        unregister(*entry.second);
    }

    curves.clear();
}

void AutomationCurves::unregister(Curve& curve)
{
    if (sinkProviders != nullptr)
        sinkProviders->remove(curve.getSinkProvider());
}

} // namespace arrange
