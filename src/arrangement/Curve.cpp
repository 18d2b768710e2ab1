/*
 * Keeps an automation curve's chain of segments and answers where a segment begins, which one
 * covers a tick and which way its value moves. Start ticks are not stored but summed from the
 * lengths on every query, so an edit has no cached position to update and a lookup takes time in
 * proportion to the chain. Changes of name and colour broadcast, a flip of the enabled flag
 * signals, and segment edits stay silent.
 */
#include "arrangement/Curve.h"

#include "arrangement/CurveSinkProvider.h"
#include "foundation/settings/ColourPalette.h"

#include <limits>

namespace arrange
{

namespace
{

// Loaded lengths are not bounded above, so a chain's sum may pass the int64 range; it pins there.
std::int64_t addTicks(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;

    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

} // namespace

Curve::Curve(zu::AsyncButler& butler, int curveId, const juce::String& curveName)
    : zu::AsyncSubject(butler), id(curveId), name(curveName), colour(defaultColourForId(curveId)),
      sinkProvider(std::make_unique<CurveSinkProvider>(*this))
{
    propertySettings.addDefaultOpenGroup("General");
}

// Defined here because the unique_ptr member needs the complete CurveSinkProvider to delete it,
// and the header only forward-declares that class.
Curve::~Curve() = default;

void Curve::setName(const juce::String& newName)
{
    if (name == newName)
        return;

    name = newName;
    broadcast();
}

void Curve::setColour(juce::Colour newColour)
{
    if (colour == newColour)
        return;

    colour = newColour;
    broadcast();
}

// The exchange returns the previous value, so when several threads set the same value at once,
// only the one that flipped the flag signals.
void Curve::setEnabled(bool shouldBeEnabled) noexcept
{
    // acq_rel: observers woken by the signal must read the new value.
    if (enabled.exchange(shouldBeEnabled, std::memory_order_acq_rel) != shouldBeEnabled)
        signalChange();
}

CurveSegment Curve::getSegment(int index) const
{
    jassert(juce::isPositiveAndBelow(index, getNumSegments()));
    return juce::isPositiveAndBelow(index, getNumSegments()) ? segments[(size_t)index] : CurveSegment{};
}

void Curve::setSegment(int index, double start, double curvature, std::int64_t length)
{
    jassert(juce::isPositiveAndBelow(index, getNumSegments()));
    if (juce::isPositiveAndBelow(index, getNumSegments()))
        segments[(size_t)index] = {start, curvature, length};
}

void Curve::insertSegment(int index, double start, double curvature, std::int64_t length)
{
    // An index equal to the segment count is accepted and also means the end.
    const auto at = juce::isPositiveAndNotGreaterThan(index, getNumSegments()) ? segments.begin() + index
                                                                               : segments.end();
    segments.insert(at, {start, curvature, length});
}

void Curve::removeSegment(int index)
{
    // Needed before the -1 case, since pop_back() on an empty vector is undefined.
    if (segments.empty())
        return;

    if (index == -1)
        segments.pop_back();
    else if (juce::isPositiveAndBelow(index, getNumSegments()))
        segments.erase(segments.begin() + index);
}

std::int64_t Curve::getSegmentTick(int index) const
{
    std::int64_t tick = 0;
    for (int i = 0; i < index && i < getNumSegments(); ++i)
        tick = addTicks(tick, segments[(size_t)i].length);

    return tick;
}

int Curve::findSegment(std::int64_t tick) const
{
    const auto last = getNumSegments() - 1;
    std::int64_t begin = 0;

    for (int i = 0; i < last; ++i)
    {
        const auto end = addTicks(begin, segments[(size_t)i].length);
        // The end is exclusive, so a boundary tick belongs to the later segment: with lengths 960,
        // 480 and 0, tick 960 gives segment 1 and tick 1440 falls through to segment 2. A
        // zero-length segment before the last can never match.
        if (begin <= tick && tick < end)
            return i;

        begin = end;
    }

    return last;
}

double Curve::getDelta(int index) const
{
    if (!juce::isPositiveAndBelow(index, getNumSegments() - 1))
        return 0.0;

    return segments[(size_t)index + 1].start - segments[(size_t)index].start;
}

double Curve::getDirection(int index) const
{
    const auto delta = getDelta(index);
    return delta > 0.0 ? 1.0 : (delta < 0.0 ? -1.0 : 0.0);
}

juce::Colour Curve::defaultColourForId(int curveId)
{
    // 64-bit so that no id overflows; for ids from 0 to 376,000 this equals the 32-bit formula.
    const auto index = ((std::int64_t)curveId * 5701 + 6571) % colourPalette::size();
    return colourPalette::get((int)index);
}

} // namespace arrange
