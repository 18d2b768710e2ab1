/*
 * Converts the bar-keyed maps of a Metre into maps keyed by tick, and reads the musical time at a
 * play position from them. The bar timeline is rebuilt first, because the conversion asks it for
 * the tick of each bar. signatureAt then combines the span containing the position with the
 * signature and tempo entries in force there.
 */
#include "timing/time/MetreSnapshot.h"

#include <cmath>

namespace metre
{
namespace
{

template <typename Value>
std::map<std::int64_t, Value> byTick(const std::map<int, Value>& byBar, const BarTimeline& bars)
{
    std::map<std::int64_t, Value> result;
    // A tempo may change at a bar without a signature of its own; tickOfBar then counts on from
    // the span in force. With 4/4 at bar 0 and 3/4 at bar 2, bar 3 is at 7680 + 2880 = 10560.
    for (const auto& [bar, value] : byBar)
        result.emplace(bars.tickOfBar(bar), value);
    return result;
}

// The entry with the greatest key at or below t, or the first when every key is above t.
template <typename Map>
const typename Map::mapped_type& valueAt(const Map& map, std::int64_t t) noexcept
{
    auto it = map.upper_bound(t);
    if (it != map.begin())
        --it;
    return it->second;
}

} // namespace

std::map<std::int64_t, TimeSignature> timeSignaturesByTick(const std::map<int, TimeSignature>& signatures,
                                                           const BarTimeline& bars)
{
    return byTick(signatures, bars);
}

std::map<std::int64_t, double> temposByTick(const std::map<int, double>& tempos, const BarTimeline& bars)
{
    return byTick(tempos, bars);
}

MetreSnapshot makeMetreSnapshot(const std::map<int, TimeSignature>& signatures,
                                const std::map<int, double>& tempos)
{
    MetreSnapshot snapshot;
    snapshot.bars.rebuild(signatures);
    snapshot.signaturesByTick = timeSignaturesByTick(signatures, snapshot.bars);
    snapshot.temposByTick = temposByTick(tempos, snapshot.bars);
    return snapshot;
}

void signatureAt(double quarters, const BarTimeline& bars,
                 const std::map<std::int64_t, TimeSignature>& signatures,
                 const std::map<std::int64_t, double>& tempos, Signature& out) noexcept
{
    // Positions beyond any song (or NaN) are held at the ends rather than converted out of range.
    const auto ticks = quarters * 960.0;
    std::int64_t t = 0;
    // NaN fails the comparison above and leaves t at 0, as do negative positions. The cap of
    // 9.0e18 lies just below the 64-bit limit, so the cast stays defined.
    if (ticks > 0.0)
        t = ticks < 9.0e18 ? static_cast<std::int64_t>(ticks) : static_cast<std::int64_t>(9.0e18);

    const auto span = bars.spanAt(t);
    const auto spanStart = static_cast<double>(span.startTick) / 960.0;
    out.sigStartTick = span.startTick;
    out.barStart = spanStart;
    out.barLength = span.numerator * (4.0 / span.denominator);

    // Whole bars since the span start, in quarter notes. For a 3/4 span starting at quarter 8,
    // position 15 gives 7 / 3, so two whole bars, and barStart becomes 8 + 2 * 3 = 14. Before the
    // span start, or for NaN, the count is 0 and barStart stays at the span start.
    const auto wholeBars = (quarters - spanStart) / out.barLength;
    const auto g = wholeBars > 0.0 && wholeBars < 9.0e18 ? static_cast<std::int64_t>(wholeBars) : 0;
    if (g > 0)
        out.barStart = spanStart + out.barLength * static_cast<double>(g);

    const auto& sig = valueAt(signatures, t);
    out.numerator = sig.numerator;
    out.denominator = sig.denominator;
    out.bpm = valueAt(tempos, t);
}

} // namespace metre
