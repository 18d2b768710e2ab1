#include "arrangement/AutomationItc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace arrange
{

namespace
{
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept
{
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > most - b)
        return most;
    if (b < 0 && a < least - b)
        return least;
    return a + b;
}

/** What a run of values along one curved span is worked out from. */
struct CurvedRun
{
    double firstOffset; // ticks into the span of the first value
    double length;      // the span's length in ticks
    double minimum;
    double range;
    double exponent; // finite and above 0
    bool falling;
};

/**
    The power along a run by its binomial series around the run's middle m: with y_j = y_m (1 + d_j),
    y_j^e = y_m^e * sum_k C(e, k) d_j^k, d_j = (j - m) * step. Where the run keeps away from the span's zero
    end (|d_j| at most 1/8) and no term outgrows the first, a handful of terms reach the precision of a
    double: a multiply-add per term and value instead of a logarithm and an exponential per value.
*/
struct PowerSeries
{
    static constexpr int mostTerms = 24;
    // 1 / (k + 1): products instead of quotients on the way to the coefficients.
    static constexpr double reciprocals[mostTerms] = {
        1.0,      1.0 / 2,  1.0 / 3,  1.0 / 4,  1.0 / 5,  1.0 / 6,  1.0 / 7,  1.0 / 8,
        1.0 / 9,  1.0 / 10, 1.0 / 11, 1.0 / 12, 1.0 / 13, 1.0 / 14, 1.0 / 15, 1.0 / 16,
        1.0 / 17, 1.0 / 18, 1.0 / 19, 1.0 / 20, 1.0 / 21, 1.0 / 22, 1.0 / 23, 1.0 / 24};
    // C(e, k) * range * y_m^e: the series gives the value less the minimum.
    double coefficients[mostTerms + 1];
    int degree = 0;
    // The middle of the run, in ticks from its first value, and d's growth per tick.
    double middle = 0.0;
    double step = 0.0;

    /** False where the series does not fit the run: then nothing here is of use. */
    bool prepare(const CurvedRun& run, int count) noexcept
    {
        middle = 0.5 * (count - 1);
        const double x = (run.firstOffset + middle) / run.length;
        const double y = run.falling ? 1.0 - x : x;

        if (!(y > 0.0))
            return false;

        step = (run.falling ? -1.0 : 1.0) / (run.length * y);
        const double reach = std::abs(step) * middle;

        if (!(reach <= 0.125))
            return false;

        // |C(e, k) d^k| <= term. Once a step shrinks the terms by half or more every later one does too
        // ((e - k) / (k + 1) falls while k < e and stays below 1 after), so the rest sum to at most twice
        // the next term: stop when that is below 2^-54 of the first.
        double coefficient = 1.0, term = 1.0;
        coefficients[0] = 1.0;
        degree = 0;

        for (;;)
        {
            const double ratio = (run.exponent - degree) * reciprocals[degree];
            const double shrink = std::abs(ratio) * reach;

            if (shrink <= 0.5 && term * shrink <= 0x1p-54)
                break;

            // Growing terms would cancel away digits (or want too many terms): the general way then.
            if (shrink > 1.0 || degree == mostTerms)
                return false;

            coefficient *= ratio;
            term *= shrink;
            coefficients[++degree] = coefficient;
        }

        const double scale = run.range * std::pow(y, run.exponent);
        for (int k = 0; k <= degree; ++k)
            coefficients[k] *= scale;

        return true;
    }

    /** The value less the minimum at `d`, by Horner's rule. */
    double at(double d) const noexcept
    {
        double sum = coefficients[degree];
        for (int k = degree - 1; k >= 0; --k)
            sum = sum * d + coefficients[k];
        return sum;
    }
};

void seriesValuesOneByOne(const PowerSeries& series, double minimum, double* out, int count) noexcept
{
    for (int j = 0; j < count; ++j)
        out[j] = minimum + series.at((j - series.middle) * series.step);
}

/** minimum + range * y^exponent with y = x or 1 - x and x = (offset + j) / length, for j from 0 on. */
void curvedValuesOneByOne(const CurvedRun& run, double* out, int count) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        const auto x = (run.firstOffset + j) / run.length;
        out[j] = run.minimum + run.range * std::pow(run.falling ? 1.0 - x : x, run.exponent);
    }
}

#if defined(__x86_64__)
using Doubles = double __attribute__((vector_size(32)));
using Words = std::uint64_t __attribute__((vector_size(32)));

// Vectors of four go in and out of registers only where AVX is on: the helpers are AVX code too.
#define TAV_FOUR_WIDE __attribute__((target("avx2,fma")))

TAV_FOUR_WIDE inline Doubles broadcast(double d) noexcept
{
    return Doubles{d, d, d, d};
}

/** a where the mask word is all ones, else b. */
TAV_FOUR_WIDE inline Doubles select(Words mask, Doubles a, Doubles b) noexcept
{
    return (Doubles)(((Words)a & mask) | ((Words)b & ~mask));
}

/**
    The same values four at a time: y^e as 2^(e log2 y), the logarithm from the exponent bits and a
    series in atanh of the mantissa, the power from a series of exp. Each lies within a few parts in
    10^13 of the libm power (see the tests); results below 2^-1020 read 0. A pow per value is most of
    the cost of a thousand curves: these run several times faster.
*/
TAV_FOUR_WIDE void curvedValuesFourByFour(const CurvedRun& run, double* out, int count) noexcept
{
    constexpr double magic = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const Doubles lanes{0.0, 1.0, 2.0, 3.0};
    // A product instead of a quotient per value: it moves x by an ulp at most.
    const double perTick = 1.0 / run.length;

    for (int j = 0; j < count; j += 4)
    {
        const Doubles x = (broadcast(run.firstOffset + j) + lanes) * perTick;
        const Doubles y = run.falling ? 1.0 - x : x;

        // y = 2^n * m with m in [sqrt(1/2), sqrt(2)).
        const Words bits = (Words)y;
        Doubles m = (Doubles)((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
        const Words aboveRoot2 = (Words)(m > 1.4142135623730951);
        m = select(aboveRoot2, m * 0.5, m);
        // The exponent field read as the low bits of 2^52, exactly.
        Doubles n = (Doubles)((bits >> 52) | 0x4330000000000000ull) - broadcast(4503599627370496.0 + 1023.0);
        n = select(aboveRoot2, n + 1.0, n);

        // ln m = 2 atanh s = 2 s (1 + s^2/3 + s^4/5 + ...), s = (m - 1) / (m + 1), |s| < 0.1716; the
        // series in t = s^2 is summed in Estrin's order, whose steps do not wait on each other.
        const Doubles s = (m - 1.0) / (m + 1.0);
        const Doubles t = s * s, t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
        const Doubles low = (1.0 + t * (1.0 / 3)) + t2 * ((1.0 / 5) + t * (1.0 / 7)) +
                            t4 * (((1.0 / 9) + t * (1.0 / 11)) + t2 * ((1.0 / 13) + t * (1.0 / 15)));
        const Doubles high = ((1.0 / 17) + t * (1.0 / 19)) + t2 * (1.0 / 21);
        const Doubles series = low + t8 * high;
        const Doubles log2y = n + (2.0 * 1.4426950408889634) * s * series;

        // 2^z = 2^k * e^(w), k the nearest integer to z, |w| <= ln 2 / 2.
        const Doubles z = run.exponent * log2y;
        const Words vanishing = (Words)(z < -1020.0) | (Words)(y == 0.0);
        const Doubles zSafe = select(vanishing, broadcast(-1020.0), z);
        const Doubles shifted = zSafe + magic;
        const Doubles k = shifted - magic;
        const Doubles w = (zSafe - k) * 0.6931471805599453;
        // e^w to the term in w^13, in Estrin's order too.
        const Doubles w2 = w * w, w4 = w2 * w2, w8 = w4 * w4;
        const Doubles first = ((1.0 + w) + w2 * (0.5 + w * (1.0 / 6))) +
                              w4 * (((1.0 / 24) + w * (1.0 / 120)) + w2 * ((1.0 / 720) + w * (1.0 / 5040)));
        const Doubles second =
            (((1.0 / 40320) + w * (1.0 / 362880)) + w2 * ((1.0 / 3628800) + w * (1.0 / 39916800))) +
            w4 * ((1.0 / 479001600) + w * (1.0 / 6227020800));
        const Doubles e = first + w8 * second;
        const Words scale = ((Words)shifted - (Words)broadcast(magic)) << 52;
        const Doubles power = select(vanishing, broadcast(0.0), (Doubles)((Words)e + scale));

        const Doubles values = run.minimum + run.range * power;
        std::memcpy(out + j, &values, sizeof(values));
    }
}

TAV_FOUR_WIDE void seriesValuesFourByFour(const PowerSeries& series, double minimum, double* out,
                                          int count) noexcept
{
    // Horner's rule is one chain of dependent steps per vector: eight vectors stepped side by side keep
    // the multiply-adders busy where one after the other each would wait on its own previous step.
    constexpr int side = 8;
    const Doubles lanes{0.0, 1.0, 2.0, 3.0};

    for (int first = 0; first < count; first += 4 * side)
    {
        Doubles d[side], sum[side];
#pragma GCC unroll 8
        for (int v = 0; v < side; ++v)
        {
            d[v] = (broadcast(first + 4 * v - series.middle) + lanes) * series.step;
            sum[v] = broadcast(series.coefficients[series.degree]);
        }

        for (int k = series.degree - 1; k >= 0; --k)
        {
            const Doubles c = broadcast(series.coefficients[k]);
#pragma GCC unroll 8
            for (int v = 0; v < side; ++v)
                sum[v] = sum[v] * d[v] + c;
        }

        for (int v = 0; v < side && first + 4 * v < count; ++v)
        {
            const Doubles values = minimum + sum[v];
            std::memcpy(out + first + 4 * v, &values, sizeof(values));
        }
    }
}

#undef TAV_FOUR_WIDE

/**
    A straight span's values four at a time, each the very quotient, product and sum of a tick worked out
    alone: a vector division rounds as a scalar one does, and without FMA nothing is fused.
*/
__attribute__((target("avx"))) void straightValuesFourByFour(double firstOffset, double length,
                                                             double minimum, double range, bool falling,
                                                             double* out, int count) noexcept
{
    const Doubles lanes{0.0, 1.0, 2.0, 3.0};
    const Doubles lengths{length, length, length, length};

    for (int j = 0; j < count; j += 4)
    {
        const double first = firstOffset + j;
        const Doubles x = (Doubles{first, first, first, first} + lanes) / lengths;
        const Doubles y = falling ? 1.0 - x : x;
        const Doubles values = minimum + range * y;
        std::memcpy(out + j, &values, sizeof(values));
    }
}

bool processorWorksFourByFour() noexcept
{
    // Static initialisers may run before the compiler's own reading of the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

const bool fourByFour = processorWorksFourByFour();
#endif

/** Fills out[0, count); out has room for count rounded up to four. */
void curvedValues(const CurvedRun& run, double* out, int count) noexcept
{
    PowerSeries series;
    const bool bySeries = series.prepare(run, count);

#if defined(__x86_64__)
    if (fourByFour)
        return bySeries ? seriesValuesFourByFour(series, run.minimum, out, count)
                        : curvedValuesFourByFour(run, out, count);
#endif
    if (bySeries)
        return seriesValuesOneByOne(series, run.minimum, out, count);

    curvedValuesOneByOne(run, out, count);
}
} // namespace

AutomationItc::CurveReader::CurveReader(const Curve& curve)
{
    const auto n = curve.getNumSegments();
    spans.reserve((size_t)n);
    std::int64_t begin = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto segment = curve.getSegment(i);
        const bool last = i == n - 1;
        const auto length = last ? 0 : segment.length;
        spans.push_back({segment.start, last ? segment.start : curve.getSegment(i + 1).start,
                         segment.curvature, length, begin});
        begin = saturatingAdd(begin, length);
    }
}

double AutomationItc::CurveReader::evaluateAway(std::int64_t tick) noexcept
{
    const bool inCursor =
        cursor != nullptr && cursorStart <= tick && (tick - cursorStart < cursorLength || cursorIsLast);

    if (!inCursor)
    {
        if (tick < 0 || spans.empty())
        {
            cursor = nullptr;
            aheadCount = 0;
            return 0.0;
        }

        const Span* found = &spans.back();
        for (auto s = spans.begin(); s + 1 < spans.end(); ++s)
            if (s->startTick <= tick && tick - s->startTick < s->length)
            {
                found = &*s;
                break;
            }

        if (found != cursor)
            moveCursorTo(found);
    }

    if (cursorIsLast)
        return cursor->endValue;

    const auto offset = tick - cursorStart;
    // The tick after the last one worked out alone or ahead: played in turn.
    const bool following = offset == previousOffset + 1 ||
                           (aheadCount != 0 && tick == aheadTick + static_cast<std::int64_t>(aheadCount));
    previousOffset = offset;

    // Straight spans (curvature 0.5, every new segment's) are common: no power for them.
    return exponent == 1.0 ? straightValue(offset, following) : curvedValue(offset, following);
}

double AutomationItc::CurveReader::straightValue(std::int64_t offset, bool following) noexcept
{
    if (following)
    {
        startAhead(offset);
        return ahead[0];
    }

    const auto x = (double)offset / (double)cursorLength;
    return minimum + range * (falling ? 1.0 - x : x);
}

double AutomationItc::CurveReader::curvedValue(std::int64_t offset, bool following) noexcept
{
    // The ends of the curvature range: y^inf is 0 below 1, y^0 is 1.
    if (!std::isfinite(exponent) || exponent == 0.0 || !following)
    {
        const auto x = (double)offset / (double)cursorLength;
        return minimum + range * std::pow(falling ? 1.0 - x : x, exponent);
    }

    startAhead(offset);
    return ahead[0];
}

void AutomationItc::CurveReader::startAhead(std::int64_t offset) noexcept
{
    const auto count = (int)std::min<std::int64_t>(ticksAhead, cursorLength - offset);
    aheadTick = cursorStart + offset;
    aheadCount = (std::uint64_t)count;

    if (exponent == 1.0)
    {
#if defined(__x86_64__)
        if (fourByFour)
            return straightValuesFourByFour((double)offset, (double)cursorLength, minimum, range, falling,
                                            ahead, count);
#endif
        // The same arithmetic as a tick worked out alone.
        for (int j = 0; j < count; ++j)
        {
            const auto x = (double)(offset + j) / (double)cursorLength;
            ahead[j] = minimum + range * (falling ? 1.0 - x : x);
        }
    }
    else
    {
        curvedValues({(double)offset, (double)cursorLength, minimum, range, exponent, falling}, ahead, count);
    }
}

void AutomationItc::CurveReader::moveCursorTo(const Span* span) noexcept
{
    cursor = span;
    cursorIsLast = span == &spans.back();
    cursorStart = span->startTick;
    cursorLength = span->length;
    aheadCount = 0;
    previousOffset = -2;
    falling = span->startValue > span->endValue;
    minimum = std::min(span->startValue, span->endValue);
    range = std::abs(span->startValue - span->endValue);

    // The logarithm ratio leaves the open interval (0, 1) undefined at its ends: curvature 0 (or below, or
    // not a number) holds the span at its lower value, 1 (or above) at its higher one, as the shape tends to.
    const auto c = span->curvature;
    if (!(c > 0.0))
        exponent = std::numeric_limits<double>::infinity();
    else if (c >= 1.0)
        exponent = 0.0;
    else
        exponent = std::log(c) / std::log(1.0 - c);
}

//==============================================================================
AutomationItc::Snapshot::Snapshot(Entries entriesToHold) : entries(std::move(entriesToHold))
{
    ids.reserve(entries.size());
    readers.reserve(entries.size());
    for (auto& entry : entries)
    {
        ids.push_back(entry.first);
        readers.push_back(entry.second.get());
    }
    values.assign(entries.size(), 0.0);
}

//==============================================================================
AutomationItc::AutomationItc(AutomationCurves& curvesToServe) : curves(curvesToServe)
{
    curves.addListener(this);
    curves.getDisposer().addListener(this);
    synchronise();
}

AutomationItc::~AutomationItc()
{
    cancelPendingUpdate();
    curves.removeListener(this);
    curves.getDisposer().removeListener(this);

    for (auto* curve : watched)
    {
        curve->removeObserver(this);
        curve->removeListener(this);
    }
}

void AutomationItc::handleAsyncUpdate()
{
    synchronise();
}

void AutomationItc::broadcasterChanged(Broadcaster& source)
{
    if (&source == static_cast<Broadcaster*>(&curves))
    {
        triggerAsyncUpdate();
        return;
    }

    for (auto* curve : watched)
        if (&source == static_cast<Broadcaster*>(curve))
        {
            forget(curve);
            triggerAsyncUpdate();
            return;
        }
}

void AutomationItc::asyncSubjectChanged(zu::AsyncSubject& subject)
{
    for (auto* curve : watched)
        if (&subject == static_cast<zu::AsyncSubject*>(curve))
        {
            forget(curve);
            triggerAsyncUpdate();
            return;
        }
}

void AutomationItc::disposing(Curve* curve)
{
    forget(curve);
    rebuild();
}

void AutomationItc::synchronise()
{
    for (int i = 0; i < curves.getNumCurves(); ++i)
    {
        auto* curve = curves.curveAt(i);
        if (curve == nullptr || std::find(watched.begin(), watched.end(), curve) != watched.end())
            continue;

        curve->addListener(this);
        curve->addObserver(this);
        auto at = std::upper_bound(watched.begin(), watched.end(), curve->getId(),
                                   [](int id, const Curve* c) { return id < c->getId(); });
        watched.insert(at, curve);
    }

    rebuild();
}

void AutomationItc::forget(Curve* curve)
{
    auto found = std::find(watched.begin(), watched.end(), curve);
    if (found == watched.end())
        return;

    curve->removeObserver(this);
    curve->removeListener(this);
    watched.erase(found);
    // Snapshots already queued keep their own reference to the old reader.
    readers.erase(curve->getId());
}

void AutomationItc::rebuild()
{
    for (auto* curve : watched)
        if (curve->isEnabled() && readers.find(curve->getId()) == readers.end())
            readers.emplace(curve->getId(), std::make_shared<CurveReader>(*curve));

    // Snapshots already queued keep their own references to the readers; the ones the audio side has
    // passed are freed here, and the readers they alone held go with them.
    snapshots.post(std::make_unique<Snapshot>(Snapshot::Entries(readers.begin(), readers.end())));
}

//==============================================================================
void AutomationItc::evaluate(std::int64_t tick) noexcept
{
    evaluateAll(tick, nullptr);
}

void AutomationItc::evaluate(std::int64_t tick, SequencerClients::Mappings& target)
{
    evaluateAll(tick, &target);
}

void AutomationItc::evaluateAll(std::int64_t tick, SequencerClients::Mappings* target)
{
    lastTick = tick;
    const auto* current = snapshots.takeNewest();

    if (current == nullptr)
        return;

    const auto count = current->readers.size();
    CurveReader* const* readers = current->readers.data();
    double* values = current->values.data();

    for (std::size_t i = 0; i < count; ++i)
        values[i] = readers[i]->evaluate(tick);

    if (target != nullptr && count != 0)
        target->handleAutomationCurves(current->ids.data(), values, static_cast<int>(count));
}

AutomationItc::Iterator AutomationItc::begin() const noexcept
{
    const auto* current = snapshots.getCurrent();
    return Iterator(current != nullptr ? current->entries.begin() : noReaders.entries.begin());
}

AutomationItc::Iterator AutomationItc::end() const noexcept
{
    const auto* current = snapshots.getCurrent();
    return Iterator(current != nullptr ? current->entries.end() : noReaders.entries.end());
}

bool AutomationItc::findCurveValue(int curveId, double& value) const noexcept
{
    const auto* current = snapshots.getCurrent();
    if (current == nullptr)
        return false;

    const auto& ids = current->ids;
    const auto found = std::lower_bound(ids.begin(), ids.end(), curveId);
    if (found == ids.end() || *found != curveId)
        return false;

    value = current->readers[(std::size_t)(found - ids.begin())]->getValue();
    return true;
}

} // namespace arrange
