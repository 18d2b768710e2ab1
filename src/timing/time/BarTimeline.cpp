/*
 * Turns a map of bars and time signatures into spans with absolute start ticks, and answers bar,
 * snapping and division queries from them. rebuild is the one writer of the table. A query first
 * finds a span, by tick or by bar, and then does its arithmetic with that span's bar length, which
 * holds until the next span starts. The lookups hand back an iterator that the queries dereference
 * unchecked, so a rebuild from a non-empty map must come first. parsePosition goes from typed text
 * to a tick and reads the spans through the public interface.
 */
#include "timing/time/BarTimeline.h"

#include "timing/time/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace metre
{
namespace
{

std::int64_t barTicksOf(std::int32_t numerator, std::int32_t denominator) noexcept
{
    return TimeSignature(numerator, denominator).barTicks();
}

std::int32_t toBarIndex(std::int64_t bar) noexcept
{
    // Clamping before the cast keeps a far-off bar at the nearest 32-bit limit instead of letting
    // it wrap to an unrelated bar.
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(bar, lowest, highest));
}

// Picks the candidate nearest to t; earlier candidates win ties.
template <size_t N>
std::int64_t nearest(std::int64_t t, const std::int64_t (&candidates)[N]) noexcept
{
    auto best = candidates[0];
    auto bestDistance = std::abs(best - t);

    for (size_t i = 1; i < N; ++i)
    {
        const auto distance = std::abs(candidates[i] - t);
        if (distance < bestDistance)
        {
            best = candidates[i];
            bestDistance = distance;
        }
    }

    return best;
}

// A whole decimal within 32 bits with an optional sign, and nothing else.
std::optional<std::int64_t> readInt(const juce::String& token)
{
    auto text = token.toStdString();
    size_t pos = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        pos = 1;

    // At most ten digits keep the sum below 10^10, so the 64-bit loop cannot overflow and the
    // 32-bit check can wait until the sign is applied. That order accepts -2147483648 but refuses
    // 2147483648. Leading zeros count towards the ten, and a lone sign is refused.
    if (pos == text.size() || text.size() - pos > 10)
        return std::nullopt;

    std::int64_t value = 0;
    for (size_t i = pos; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }

    if (text[0] == '-')
        value = -value;

    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;

    return value;
}

} // namespace

void BarTimeline::rebuild(const std::map<int, TimeSignature>& signatures)
{
    spans.clear();

    const Table::value_type* previous = nullptr;
    int previousBar = 0;

    for (const auto& [bar, sig] : signatures)
    {
        // A span starts where the previous one ends: its start plus the bars between them at the
        // previous signature's length. With 4/4 at bar 0 and 3/4 at bar 2, the second span starts
        // at 0 + 2 * 3840 = 7680. The first entry gets tick 0 whatever its bar.
        std::int64_t start = 0;
        if (previous != nullptr)
            start = previous->second.startTick +
                    static_cast<std::int64_t>(bar - previousBar) *
                        barTicksOf(previous->second.numerator, previous->second.denominator);

        const auto inserted = spans.emplace(bar, Span{start, sig.numerator, sig.denominator}).first;
        // Map nodes do not move when others are inserted, so this pointer stays valid through the
        // next emplace.
        previous = &*inserted;
        previousBar = bar;
    }
}

TimeSigSpan BarTimeline::spanAtIndex(int index) const
{
    return toSpan(*std::next(spans.begin(), index));
}

TimeSigSpan BarTimeline::toSpan(const Table::value_type& entry) noexcept
{
    return {entry.second.numerator, entry.second.denominator, entry.first, entry.second.startTick};
}

BarTimeline::Table::const_iterator BarTimeline::spanContaining(std::int64_t tick) const noexcept
{
    // Start ticks ascend with the bars, so the scan can stop at the first span that starts later.
    // A tick exactly on a start belongs to the span that begins there; a tick before every start
    // gets the first span. An empty table yields end().
    auto found = spans.begin();

    for (auto it = spans.begin(); it != spans.end(); ++it)
    {
        if (it->second.startTick > tick)
            break;
        found = it;
    }

    return found;
}

BarTimeline::Table::const_iterator BarTimeline::spanForBar(std::int64_t bar) const noexcept
{
    if (bar < std::numeric_limits<std::int32_t>::min())
        return spans.begin();

    // The span in force is the one before the first span that starts after the bar. A bar above
    // the 32-bit range is clamped and so lands in the last span, and a bar before the first span
    // uses the first one.
    auto it = spans.upper_bound(toBarIndex(bar));
    return it == spans.begin() ? it : std::prev(it);
}

TimeSigSpan BarTimeline::spanAt(std::int64_t tick) const noexcept
{
    return toSpan(*spanContaining(std::max<std::int64_t>(tick, 0)));
}

std::int32_t BarTimeline::barIndexAt(std::int64_t tick) const noexcept
{
    const auto& [bar, span] = *spanContaining(std::max<std::int64_t>(tick, 0));
    // The span is looked up with the clamped tick, but the distance uses the tick itself, so
    // negative ticks count back in bars of the first span: in 4/4 from bar 0, tick -3840 gives bar
    // -1.
    return toBarIndex(bar + (tick - span.startTick) / barTicksOf(span.numerator, span.denominator));
}

std::int64_t BarTimeline::tickOfBar(std::int64_t bar) const noexcept
{
    const auto& [startBar, span] = *spanForBar(bar);
    // Uses the unclamped 64-bit bar, so bars before the first span extrapolate backwards: in 4/4
    // from bar 0, bar -1 is tick -3840.
    return span.startTick + (bar - startBar) * barTicksOf(span.numerator, span.denominator);
}

std::int64_t BarTimeline::offsetInBar(std::int64_t tick, int modulus) const noexcept
{
    const auto t = std::max<std::int64_t>(tick, 0);
    const auto& span = spanContaining(t)->second;
    return ((t - span.startTick) % barTicksOf(span.numerator, span.denominator)) % modulus;
}

std::int64_t BarTimeline::snapToGrid(std::int64_t tick, int grid) const noexcept
{
    const auto t = std::max<std::int64_t>(tick, 0);
    const auto& span = spanContaining(t)->second;
    const auto length = barTicksOf(span.numerator, span.denominator);
    const auto barStart = span.startTick + ((t - span.startTick) / length) * length;
    // Adding half a grid step before the division rounds to the nearest grid line of this bar.
    const auto k = ((t - barStart) + grid / 2) / grid;
    // The bar lines compete too, because a grid need not divide the bar. With a 3840-tick bar and
    // a grid of 1000, tick 3700 rounds to 4000, 300 away, but the next bar line at 3840 is only
    // 140 away and wins.
    const std::int64_t candidates[] = {barStart + k * grid, barStart, barStart + length};
    return nearest(t, candidates);
}

std::int64_t BarTimeline::snapRelative(std::int64_t from, std::int64_t to, int grid) const noexcept
{
    const auto f = std::max<std::int64_t>(from, 0);
    const auto t = std::max<std::int64_t>(to, 0);

    const auto& fromSpan = spanContaining(f)->second;
    // How far the starting point lies past its own grid line, measured in its own bar since the
    // two ends may fall in spans of different lengths.
    const auto phase =
        ((f - fromSpan.startTick) % barTicksOf(fromSpan.numerator, fromSpan.denominator)) % grid;

    const auto& span = spanContaining(t)->second;
    const auto length = barTicksOf(span.numerator, span.denominator);
    const auto barStart = span.startTick + ((t - span.startTick) / length) * length;
    const auto onGrid = barStart + (((t - barStart) + grid / 2) / grid) * grid;
    const std::int64_t candidates[] = {onGrid, barStart, barStart + length, onGrid + phase, barStart + phase};
    return nearest(t, candidates);
}

std::int64_t BarTimeline::nextDivision(std::int64_t tick, int divisionTicks) const noexcept
{
    const auto& span = spanContaining(std::max<std::int64_t>(tick, 0))->second;
    const auto length = barTicksOf(span.numerator, span.denominator);
    // floor rather than integer division, because the tick is not clamped here and one before 0
    // must fall in the bar that starts below it.
    const auto m = static_cast<std::int64_t>(
        std::floor(static_cast<double>(tick - span.startTick) / static_cast<double>(length)));
    const auto barStart = span.startTick + m * length;
    // The number of division lines in a bar, a shorter last division included. A 3840-tick bar
    // with divisions of 1000 has four, at 0, 1000, 2000 and 3000; from tick 3200 k is 4, so the
    // result is the next bar line at 3840, not 4000.
    const auto count = static_cast<std::int64_t>(std::ceil(static_cast<double>(length) / divisionTicks));
    const auto k = (tick - barStart) / divisionTicks + 1;
    return k < count ? barStart + k * divisionTicks : barStart + length;
}

std::int64_t BarTimeline::previousDivision(std::int64_t tick, int divisionTicks) const noexcept
{
    if (tick <= 0)
        return 0;

    auto lastDivisionOfBarAt = [divisionTicks](std::int64_t barStart, std::int64_t length)
    {
        const auto count = static_cast<std::int64_t>(std::ceil(static_cast<double>(length) / divisionTicks));
        return barStart + (count - 1) * divisionTicks;
    };

    const auto& span = spanContaining(tick)->second;
    const auto length = barTicksOf(span.numerator, span.denominator);
    const auto q = (tick - span.startTick) / length;
    const auto barStart = span.startTick + q * length;

    // Rounding up and stepping back one makes the result strictly earlier: with divisions of 1000,
    // tick 1000 gives 0 and tick 1001 gives 1000. Zero means the tick is on the bar line itself,
    // so the answer lies in the bar before.
    const auto m = static_cast<std::int64_t>(std::ceil(static_cast<double>(tick - barStart) / divisionTicks));
    if (m >= 1)
        return barStart + (m - 1) * divisionTicks;

    if (q >= 1)
        return lastDivisionOfBarAt(barStart - length, length);

    // The tick is the first of its span, so the bar before it has the earlier span's length. Such
    // a span exists, because the first one starts at 0 and the tick is above 0.
    const auto& before = spanContaining(barStart - 1)->second;
    const auto beforeLength = barTicksOf(before.numerator, before.denominator);
    const auto beforeBar =
        before.startTick + ((barStart - 1 - before.startTick) / beforeLength) * beforeLength;
    return lastDivisionOfBarAt(beforeBar, beforeLength);
}

juce::String BarTimeline::formatPosition(std::int64_t tick, bool full) const
{
    // The qualifier is needed: inside this class the plain name finds the member function and
    // hides the free one.
    return metre::formatPosition(tick, spanAt(tick), full);
}

std::optional<std::int64_t> parsePosition(const juce::String& text, const BarTimeline& timeline)
{
    const auto tokens = juce::StringArray::fromTokens(text, ".,: ", "");
    if (tokens.isEmpty() || timeline.spanCount() == 0)
        return std::nullopt;

    std::int64_t values[3] = {};
    const auto numValues = std::min(tokens.size(), 3);
    for (int i = 0; i < numValues; ++i)
    {
        const auto value = readInt(tokens[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }

    // Span starts are recomputed from the bars with the first span at tick 0.
    const auto bar = values[0] - 1;
    auto current = timeline.spanAtIndex(0);
    std::int64_t tick = 0;
    for (int i = 1; i < timeline.spanCount(); ++i)
    {
        const auto next = timeline.spanAtIndex(i);
        if (next.startBar > bar)
            break;

        tick += static_cast<std::int64_t>(next.startBar - current.startBar) *
                TimeSignature(current.numerator, current.denominator).barTicks();
        current = next;
    }

    // The rest of the way is whole bars, beats and ticks of the span found. In 4/4 from bar 0,
    // "3.2.5" gives 2 * 3840 + 960 + 4 = 8644. A beat or tick field of 0 or less adds nothing.
    const TimeSignature sig(current.numerator, current.denominator);
    tick += (bar - current.startBar) * sig.barTicks();

    if (numValues >= 2 && values[1] - 1 >= 0)
        tick += std::min<std::int64_t>(values[1] - 1, sig.numerator - 1) * sig.beatTicks();

    if (numValues >= 3 && values[2] - 1 >= 0)
        tick += std::min<std::int64_t>(values[2] - 1, sig.beatTicks() - 1);

    return tick;
}

} // namespace metre
