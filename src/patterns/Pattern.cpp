/*
 * Builds a step pattern as a table of named attributes and derives its play order and length from
 * them. Attributes are registered under persisted names, and enter stores each with its optional
 * writer; the table owns both, while the typed member pointers only borrow. Saving and loading
 * walk the same table and match child elements by name, and the state text is that XML in base64.
 * The step count must be registered before the rows, whose writers refer to it, and a clamp keeps
 * begin and end inside it.
 */
#include "patterns/Pattern.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/settings/ColourPalette.h"
#include "foundation/text/TextHelpers.h"
#include "patterns/PatternDocument.h"
#include "timing/steps/StepDurations.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/SyncNotifier.h"
#include "values/grids/SubGridAttrWriter.h"
#include "values/grids/SubRowAttrWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// playRanges compares the direction attribute with these numbers, so they must keep in step with
// its nine choices, 0 to 8.
enum Direction
{
    forward = 0,
    reverse = 1,
    randomOrder = 2,
    alternate = 3,
    pendulum = 4,
    reverseAlternate = 5,
    reversePendulum = 6,
    brownian = 7,
    stationary = 8
};

enum RowStorage
{
    bitPerStep = 0,
    signedByte = 1,
    unsignedByte = 2,
    doublePerStep = 3
};

const juce::XmlElement* findChildIgnoringCase(const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->isTextElement() == false && child->getTagName().equalsIgnoreCase(tag))
            return child;

    return nullptr;
}

} // namespace

void attachAsyncNotifier(Attribute& attribute, AsyncBroadcaster* changes)
{
    attribute.addNotifier(std::make_unique<AsyncNotifier>(changes));
}

//==============================================================================
void Pattern::StepClamp::attributeChanged(Attribute&)
{
    // Index of the last step. Lowering steps from 16 to 8 gives 7, so an end of 15 moves to 7
    // while a begin of 0 stays; raising steps moves neither.
    const auto last = std::clamp(pattern.steps()->getValue() - 1, 0, 1023);

    if (pattern.begin()->getValue() > last)
        pattern.begin()->setValue(last);

    if (pattern.end()->getValue() > last)
        pattern.end()->setValue(last);
}

//==============================================================================
int Pattern::defaultColourIndex(int operatorId, int index) noexcept
{
    // 64-bit arithmetic keeps the products from overflowing int, and % keeps the sign of its left
    // side, so a negative remainder is shifted up by size. With 10 colours, operator -1 and index
    // 0 give -48, remainder -8, and so index 2.
    const auto size = (std::int64_t)colourPalette::size();
    const auto raw = ((std::int64_t)operatorId * 431 + (std::int64_t)index * 23 + 383) % size;
    return (int)(raw < 0 ? raw + size : raw);
}

Pattern::Pattern(int ownerId, int patternIndex, AsyncBroadcaster* changeBroadcaster, const PatternRanges& ranges)
    : operatorId(ownerId), index(patternIndex), changes(changeBroadcaster)
{
    nameAttr = addSync("name", std::make_unique<AttrString>("Pattern"));
    descAttr = addSync("desc", std::make_unique<AttrString>());
    colourAttr = addSync("colour", std::make_unique<ColourProperty>(
                                       colourPalette::get(defaultColourIndex(operatorId, index))));
    stripingAttr = addSync("striping", std::make_unique<CnAttrInt>(4, 1, 1024));
    quantizeAttr = addAsync("quantize", std::make_unique<AttrEnum>(22, 7));
    stepsAttr = addAsync("steps", std::make_unique<CnAttrInt>(16, 1, 1024));
    beginAttr = addAsync("begin", std::make_unique<CnAttrInt>(0, 0, 1023));
    endAttr = addAsync("end", std::make_unique<CnAttrInt>(15, 0, 1023));
    directionAttr = addAsync("direction", std::make_unique<AttrEnum>(9, forward));
    controlAttr = addAsync("control", std::make_unique<AttrEnum>(5, 0));
    resumeAttr = addAsync("resume", std::make_unique<AttrBool>(false));
    durationAttr = addAsync("duration", std::make_unique<AttrEnum>(21, 12));
    multiplyAttr = addAsync("multiply", std::make_unique<CnAttrInt>(1, 1, 16));
    divideAttr = addAsync("divide", std::make_unique<CnAttrInt>(1, 1, 16));
    speedAttr = addAsync("speed", std::make_unique<CnAttrDouble>(100.0, 0.0, 200.0));
    swingBaseAttr = addAsync("swingBase", std::make_unique<AttrEnum>(8, 2));
    swingAmountAttr = addAsync("swingAmount", std::make_unique<CnAttrDouble>(0.0, 0.0, 1.0));
    multiplyRowAttr = addRow("multiplyRow", unsignedByte, ranges.multiply, 1);
    divideRowAttr = addRow("divideRow", unsignedByte, ranges.divide, 1);
    countRowAttr = addRow("countRow", unsignedByte, ranges.count, 1);
    speedRowAttr = addRow("speedRow", unsignedByte, ranges.speed, 100);

    for (int i = 0; i < 3; ++i)
    {
        const auto number = juce::String(i + 1);
        auxRowAttrs[i] = addRow("aux" + number + "row", doublePerStep, ranges.aux[i], 0);
        auxTriggerRowAttrs[i] = addRow("aux" + number + "triggerRow", bitPerStep, ranges.trigger, 0);
    }

    horizontalViewAttr = addAsync("horizontalView", std::make_unique<ui::ViewTransform>(1.0, 0.0));

    // Created once begin and end exist, since the clamp writes to both when steps changes. The
    // notifier gets a plain pointer; the pattern keeps ownership.
    stepClamp = std::make_unique<StepClamp>(*this);
    stepsAttr->addNotifier(std::make_unique<CallbackNotifier>(stepClamp.get()));
}

Pattern::~Pattern()
{
    stepClamp.reset();

    // Writers point at their rows and at "steps": each goes before its attribute.
    for (auto& [persistedName, entry] : attributes)
        entry.writer.reset();
}

// The typed pointer is taken before ownership moves into the table and stays valid while the entry
// lives. A name already in the table gives null, and the new attribute is destroyed.
template <typename A>
A* Pattern::addSync(const juce::String& persistedName, std::unique_ptr<A> attribute)
{
    auto* typed = attribute.get();
    typed->addNotifier(std::make_unique<SyncNotifier>());
    return enter(persistedName, std::move(attribute), nullptr) != nullptr ? typed : nullptr;
}

RowAttr* Pattern::addRow(const juce::String& persistedName, int kind, const controller::RangeSource* range,
                         double defaultValue)
{
    jassert(range != nullptr);
    auto row = std::make_unique<RowAttr>(kind, *range, defaultValue);
    auto* typed = row.get();
    attachAsyncNotifier(*typed, changes);
    auto writer = std::make_unique<SubRowAttrWriter>(*typed, *stepsAttr);
    return enter(persistedName, std::move(row), std::move(writer)) != nullptr ? typed : nullptr;
}

GridAttr* Pattern::addGrid(const juce::String& persistedName, int numRows, const controller::RangeSource* range)
{
    auto grid = std::make_unique<GridAttr>(range, numRows);
    auto* typed = grid.get();
    attachAsyncNotifier(*typed, changes);
    auto writer = std::make_unique<SubGridAttrWriter>(*typed, *stepsAttr);
    return enter(persistedName, std::move(grid), std::move(writer)) != nullptr ? typed : nullptr;
}

PersistableAttribute* Pattern::enter(const juce::String& persistedName,
                                     std::unique_ptr<PersistableAttribute> attribute,
                                     std::unique_ptr<AttributeWriter> writer)
{
    if (attributes.find(persistedName) != attributes.end())
    {
        // The writer refers to the attribute, so it is destroyed explicitly first; the order in
        // which the parameters would go is not fixed by the language.
        writer.reset();
        return nullptr;
    }

    auto* entered = attribute.get();
    attributes.emplace(persistedName, Entry{std::move(attribute), std::move(writer)});
    return entered;
}

PersistableAttribute* Pattern::findAttribute(const juce::String& persistedName) const
{
    const auto found = attributes.find(persistedName);
    return found != attributes.end() ? found->second.attribute.get() : nullptr;
}

//==============================================================================
std::vector<std::pair<int, int>> Pattern::playRanges() const
{
    // Ranges are inclusive pairs in play order, and a first above last means playing backwards. s
    // is the last step, and begin and end are limited to it.
    const auto s = std::max(0, stepsAttr->getValue() - 1);
    const auto b = std::clamp(beginAttr->getValue(), 0, s);
    const auto e = std::clamp(endAttr->getValue(), 0, s);

    std::vector<std::pair<int, int>> ranges;
    const auto add = [&ranges](int first, int last) { ranges.emplace_back(first, last); };

    const auto direction = directionAttr->getValue();

    // With a single step the two alternate directions play it once per pass, so twice, the
    // pendulum ones only once, and a direction outside the enum gives no range.
    if (b == e)
    {
        add(b, b);
        if (direction == alternate || direction == reverseAlternate)
            add(b, b);
        else if (direction < forward || direction > stationary)
            ranges.clear();
        return ranges;
    }

    // A begin after the end wraps around the last step: with 16 steps, begin 12 and end 3 give 12
    // to 15, then 0 to 3.
    const auto forwardSet = [&]
    {
        if (b < e)
            add(b, e);
        else
        {
            add(b, s);
            add(0, e);
        }
    };
    const auto reverseSet = [&]
    {
        if (b < e)
            add(e, b);
        else
        {
            add(e, 0);
            add(s, b);
        }
    };
    // One step short at each end, so that a cycle plays each end once.
    const auto pendulumOut = [&]
    {
        if (b < e)
            add(b, e - 1);
        else
        {
            add(b, s);
            // With end 0 the outward part stops at the last step, and pendulumBack plays step 0 as
            // its first.
            if (e > 0)
                add(0, e - 1);
        }
    };
    // Joins onto pendulumOut: begin 4 and end 7 give 4 to 6, then 7 to 5. Wrapped with 16 steps,
    // begin 14 and end 1 give 14, 15, 0, then 1, 0, 15.
    const auto pendulumBack = [&]
    {
        if (b < e)
            add(e, b + 1);
        else
        {
            add(e, 0);
            if (b < s)
                add(s, b + 1);
        }
    };

    // Random, brownian and stationary playback report the plain forward ranges, so their length
    // counts as one forward pass.
    switch (direction)
    {
    case forward:
    case randomOrder:
    case brownian:
    case stationary:
        forwardSet();
        break;
    case reverse:
        reverseSet();
        break;
    case alternate:
        forwardSet();
        reverseSet();
        break;
    case pendulum:
        pendulumOut();
        pendulumBack();
        break;
    case reverseAlternate:
        reverseSet();
        forwardSet();
        break;
    case reversePendulum:
        pendulumBack();
        pendulumOut();
        break;
    default:
        break;
    }

    return ranges;
}

int Pattern::lengthInTicks() const
{
    const auto stepTicks = durationStepTicks(durationAttr->getValue(), multiplyAttr->getValue(),
                                             divideAttr->getValue(), speedAttr->getValue());
    double total = 0.0;

    for (const auto& [first, last] : playRanges())
    {
        const auto direction = first <= last ? 1 : -1;

        for (int step = first;; step += direction)
        {
            // With 240 ticks a step, a multiply of 6 and a divide of 2 the step lasts 720 ticks,
            // and a count of 2 adds 1440.
            auto length = multiplyRowAttr->getValue(step) / divideRowAttr->getValue(step) * stepTicks;
            // Written as a negation so that NaN, which fails the comparison, also becomes one
            // tick.
            if (!(length > 1.0))
                length = 1.0;

            const auto count = (int)countRowAttr->getValue(step);
            for (int i = 0; i < count; ++i)
                total += length;

            if (step == last)
                break;
        }
    }

    // Far beyond any real pattern, but a count of 16 on 1024 stopped steps must not overflow.
    return (int)std::min(total, (double)std::numeric_limits<int>::max());
}

//==============================================================================
void Pattern::writeAttributes(juce::XmlElement& target) const
{
    for (const auto& [persistedName, entry] : attributes)
    {
        // The child is created even when an inactive writer leaves it empty, so each attribute has
        // an element.
        auto* child = target.createNewChildElement(text::toCamelCase(persistedName));

        if (entry.writer != nullptr)
        {
            if (entry.writer->isActive(*entry.attribute))
                entry.writer->write(*entry.attribute, *child);
        }
        else
        {
            entry.attribute->saveToXml(*child);
        }
    }

    target.setAttribute("Type", typeName);
}

bool Pattern::readAttributes(const juce::XmlElement& source)
{
    // Checked before anything is loaded, so a state of another type leaves the pattern untouched.
    if (source.getStringAttribute("Type") != typeName || !source.hasAttribute("Type"))
        return false;

    // An attribute without a matching child keeps its current value. A failed load stops the walk,
    // with the attributes before it already loaded.
    for (const auto& [persistedName, entry] : attributes)
        if (const auto* child = findChildIgnoringCase(source, text::toCamelCase(persistedName)))
            if (!entry.attribute->loadFromXml(*child))
                return false;

    return true;
}

juce::String Pattern::toStateText() const
{
    juce::XmlElement state("State");
    writeAttributes(state);

    const auto document = xml::toDocumentText(state, {});
    const auto utf8 = document.toUTF8();
    // sizeInBytes counts the terminating null, which is left out of the encoded text.
    return juce::Base64::toBase64(utf8.getAddress(), utf8.sizeInBytes() - 1);
}

// Length is checked before decoding, so an oversized text is refused without being decoded. Text
// that does not decode gives null too, and the caller owns the returned element.
std::unique_ptr<juce::XmlElement> patternStateFromBase64(const juce::String& text)
{
    if (text.length() > maxStateTextLength)
        return nullptr;

    juce::MemoryBlock bytes;
    if (!patternDocument::decodeBase64(text, bytes))
        return nullptr;

    return patternDocument::parseGuarded(bytes);
}
