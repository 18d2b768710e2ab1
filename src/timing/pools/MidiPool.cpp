/*
 * Keeps an ordered list of shared elements and stores each in the document as XML, with its MIDI
 * bytes as JUCE Base64 text. Loading decodes into a separate list and replaces the current one
 * only after every entry has succeeded, so one bad entry leaves the pool as it was. Load, default
 * and clear broadcast, but adding, inserting and removing do not; announcing those edits is left
 * to the caller. The free functions decode the MIDI text and supply colours, unused names and
 * channel labels.
 */
#include "timing/pools/MidiPool.h"

#include "foundation/settings/ColourPalette.h"
#include "foundation/files/XmlHelpers.h"

#include <algorithm>
#include <stdexcept>

namespace midi
{
Pool::Pool() = default;

Pool::~Pool() = default;

int Pool::indexOf(const PoolElement* element) const noexcept
{
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].get() == element)
            return static_cast<int>(i);

    // An unknown element, null included, gives the element count instead of -1; passed on to
    // insertElement(), that index appends.
    return getNumElements();
}

void Pool::addElement(ElementPtr element)
{
    elements.push_back(std::move(element));
}

void Pool::insertElement(ElementPtr element, int index)
{
    // Out-of-range positions are clamped: with three elements, -1 inserts at the front and 9 at
    // the end.
    elements.insert(elements.begin() + juce::jlimit(0, getNumElements(), index), std::move(element));
}

void Pool::removeElement(const PoolElement* element)
{
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [element](const ElementPtr& e) { return e.get() == element; }),
                   elements.end());
}

bool Pool::doSave(juce::XmlElement& section)
{
    // An empty pool writes nothing at all, so its preview height is not saved either.
    if (elements.empty())
        return false;

    xml::addChildText(section, "PreviewHeight", previewHeight);

    for (auto& element : elements)
    {
        juce::MemoryOutputStream bytes;

        // Throws instead of skipping the element, which would silently drop it from the saved
        // document. Children written before it remain in the section.
        if (element->getMidiFile() == nullptr || !element->getMidiFile()->writeTo(bytes, 1))
            throw std::runtime_error(
                ("Could not write the MIDI file \"" + element->getName() + "\"").toStdString());

        auto* child = section.createNewChildElement("MidiFile");
        child->setAttribute("Timestamp", juce::String(element->getModificationTime().toMilliseconds()));
        xml::addChildText(*child, "Name", element->getName());
        xml::addChildText(*child, "Colour", element->getColour().toString());
        element->getPropertiesSettings().saveToXml(*child->createNewChildElement("OpenPropertyGroups"));
        xml::addChildText(*child, "Data", bytes.getMemoryBlock().toBase64Encoding());
    }

    return true;
}

bool Pool::doLoad(const juce::XmlElement& section)
{
    std::vector<ElementPtr> loaded;

    for (auto* child : section.getChildWithTagNameIterator("MidiFile"))
    {
        // Milliseconds since 1970 do not fit in 32 bits, so the text is read as a 64-bit number.
        const auto time = juce::Time(child->getStringAttribute("Timestamp", "0").getLargeIntValue());
        const auto name = xml::getChildText(*child, "Name", {});
        const auto colourText = xml::getChildText(*child, "Colour", "FF8CBC55");

        if (!xml::hasChild(*child, "Data"))
            return false;

        std::shared_ptr<const juce::MidiFile> file = decodeMidiData(xml::getChildText(*child, "Data", {}));

        if (file == nullptr)
            return false;

        auto element =
            std::make_shared<PoolElement>(*this, name, juce::Colour::fromString(colourText), time, file);

        if (auto* groups = child->getChildByName("OpenPropertyGroups"))
            element->getPropertiesSettings().loadFromXml(*groups);

        loaded.push_back(std::move(element));
    }

    elements = std::move(loaded);
    previewHeight = xml::getChildInt(section, "PreviewHeight", 40);
    broadcast();
    return true;
}

void Pool::doSetDefault()
{
    previewHeight = 40;
    broadcast();
}

void Pool::doClear()
{
    elements.clear();
    broadcast();
}

std::unique_ptr<juce::MidiFile> decodeMidiData(const juce::String& text, int maxBytes)
{
    // JUCE's form is "<byte count>.<characters>"; the count sizes the block
    // before decoding, so a forged count must be refused first.
    const auto dot = text.indexOfChar('.');

    // Covers a missing dot (-1) and an empty count (0). At most ten digits keep the number well
    // within 64 bits.
    if (dot <= 0 || dot > 10 || !text.substring(0, dot).containsOnly("0123456789"))
        return nullptr;

    const auto declared = text.substring(0, dot).getLargeIntValue();
    const auto characters = static_cast<juce::int64>(text.length() - dot - 1);

    // Each character carries 6 bits, so the text must be long enough for the declared bytes: 3
    // bytes need 24 bits, which 4 characters supply, while 3 characters give 18 and are refused.
    if (declared <= 0 || declared > maxBytes || characters * 6 < declared * 8)
        return nullptr;

    juce::MemoryBlock bytes;

    if (!bytes.fromBase64Encoding(text))
        return nullptr;

    // The stream reads the block in place without copying, so the block has to outlive it.
    juce::MemoryInputStream stream(bytes, false);
    auto file = std::make_unique<juce::MidiFile>();

    if (!file->readFrom(stream, true))
        return nullptr;

    return file;
}

juce::Colour randomElementColour()
{
    // nextInt() returns 0 up to the size minus one, which requires a palette that is not empty.
    return colourPalette::get(juce::Random::getSystemRandom().nextInt(colourPalette::size()));
}

juce::String makeUniqueElementName(const juce::String& base, const Pool& pool, const juce::StringArray& taken)
{
    auto isTaken = [&](const juce::String& candidate)
    {
        // These names count as used though no element in the pool need have them, so a caller
        // naming several elements before adding them can keep them distinct.
        if (taken.contains(candidate))
            return true;

        for (int i = 0; i < pool.getNumElements(); ++i)
            if (pool.getElement(i)->getName() == candidate)
                return true;

        return false;
    };

    for (int i = 1;; ++i)
    {
        // The plain base is tried first, then numbers from 2: if "Drums" and "Drums (2)" are used,
        // the result is "Drums (3)".
        const auto candidate = i == 1 ? base : base + " (" + juce::String(i) + ")";

        if (!isTaken(candidate))
            return candidate;
    }
}

// Joins neighbouring channels into runs: {1, 2, 3, 5, 10, 11} becomes "1-3, 5, 10-11". Numbers
// outside 1 to 16 are ignored, and a set with none inside that range gives "-".
juce::String formatChannelRanges(const std::set<int>& channels)
{
    juce::StringArray runs;

    for (int channel = 1; channel <= 16; ++channel)
    {
        if (channels.count(channel) == 0)
            continue;

        auto last = channel;

        while (last < 16 && channels.count(last + 1) != 0)
            ++last;

        runs.add(last == channel ? juce::String(channel) : juce::String(channel) + "-" + juce::String(last));
        // Resumes after the run; otherwise 1-3 would be followed by 2-3 and 3.
        channel = last;
    }

    return runs.isEmpty() ? juce::String("-") : runs.joinIntoString(", ");
}
} // namespace midi
