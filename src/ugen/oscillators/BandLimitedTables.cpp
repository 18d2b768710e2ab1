#include "ugen/oscillators/BandLimitedTables.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;
constexpr int phases = BandLimitedTables::phases;
constexpr int size = BandLimitedTables::size;
constexpr int edge = BandLimitedTables::edge;

constexpr int zeroCrossings = 36;
constexpr double cutoff = 0.95;
constexpr int kernelLength = zeroCrossings * 2 * phases + 1;

/** Long enough that the cepstrum of the kernel does not wrap onto itself. */
constexpr int transformSize = 16384;

/** Both tables are 0 before this entry; the step's correction ends at lastStepEntry. */
constexpr int firstEntry = 44;
constexpr int lastStepEntry = 4576;

/** The pinning correction: a cubic B-spline with knots this many entries apart, up to reach. */
constexpr int knotSpacing = 8;
constexpr int correctionReach = 3000;
/** A little plain energy beside the energy above Nyquist keeps the correction from growing large. */
constexpr double smallness = 1.0e-7;

struct PinnedValue
{
    int entry;
    double value;
};

// The step's correction at phase 0 of taps 1 .. 9 and just before the edge; the one before the
// edge follows from the one at the edge and the edge slope 0.008364.
constexpr PinnedValue pinnedStep[] = {
    {64, 0.0},      {128, 0.00113},  {192, 0.04378}, {256, -0.64603}, {320, 0.00131},
    {384, 0.18022}, {448, -0.12667}, {512, 0.03504}, {576, 0.03009},  {255, -0.64603 + 1.0 - 0.008364},
};

// The ramp's correction at phase 0 of taps 1 .. 9, and 0 at the step's end, so that it rings out
// with the step.
constexpr PinnedValue pinnedRamp[] = {
    {64, 0.0},      {128, 0.00021}, {192, 0.01399},  {256, 0.17936}, {320, -0.14299},
    {384, 0.02203}, {448, 0.0342},  {512, -0.04349}, {576, 0.03252}, {lastStepEntry, 0.0},
};

//==============================================================================
/** In-place radix-2 transform; the inverse is scaled by 1/n. */
void transform(std::vector<Complex>& x, bool inverse)
{
    const auto n = x.size();

    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap(x[i], x[j]);
    }

    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * pi / static_cast<double>(length);
        const Complex unit(std::cos(angle), std::sin(angle));

        for (std::size_t start = 0; start < n; start += length)
        {
            Complex w(1.0);

            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const auto a = x[start + k];
                const auto b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= unit;
            }
        }
    }

    if (inverse)
        for (auto& v : x)
            v /= static_cast<double>(n);
}

/** The minimum-phase band-limited step at 64 points per sample, rising from 0 to 1. */
std::vector<double> minimumPhaseStep()
{
    std::vector<Complex> x(transformSize);

    for (int i = 0; i < kernelLength; ++i)
    {
        const double t = (-zeroCrossings + 2.0 * zeroCrossings * i / (kernelLength - 1)) * cutoff;
        const double sinc = t == 0.0 ? 1.0 : std::sin(pi * t) / (pi * t);
        const double f = 2.0 * pi * i / (kernelLength - 1);
        const double window =
            0.35875 - 0.48829 * std::cos(f) + 0.14128 * std::cos(2.0 * f) - 0.01168 * std::cos(3.0 * f);
        x[static_cast<std::size_t>(i)] = sinc * window;
    }

    // Real cepstrum, folded onto its causal half, back through the exponential.
    transform(x, false);

    for (auto& v : x)
        v = std::log(std::abs(v) + 1.0e-300);

    transform(x, true);
    const auto half = static_cast<std::size_t>(transformSize / 2);

    for (std::size_t i = 1; i < half; ++i)
    {
        x[i] = 2.0 * x[i].real();
        x[transformSize - i] = 0.0;
    }

    x[0] = x[0].real();
    x[half] = x[half].real();
    transform(x, false);

    for (auto& v : x)
        v = std::exp(v);

    transform(x, true);
    std::vector<double> step(transformSize);
    double sum = 0.0;

    for (std::size_t i = 0; i < step.size(); ++i)
        step[i] = sum += x[i].real();

    for (auto& v : step)
        v /= sum;

    return step;
}

/** The correction of the plain minimum-phase step, before pinning: entries 0 .. size. */
std::vector<double> plainCorrection()
{
    const auto step = minimumPhaseStep();

    // The ideal edge goes to the step's centroid, where the step and the ideal one enclose equal
    // areas; the pinning then settles the last entry of area that the ramp's form asks for.
    double centroid = 0.0;

    for (int i = 0; i < kernelLength; ++i)
        centroid += 1.0 - step[static_cast<std::size_t>(i)];

    std::vector<double> correction(size + 1);

    for (int k = firstEntry; k <= lastStepEntry; ++k)
    {
        const double x = k - edge + centroid;
        double value = 0.0;

        if (x > 0.0)
        {
            const auto i = static_cast<std::size_t>(x);
            const double f = x - static_cast<double>(i);
            value = step[i] * (1.0 - f) + step[i + 1] * f;
        }

        correction[static_cast<std::size_t>(k)] = value - (k >= edge ? 1.0 : 0.0);
    }

    return correction;
}

//==============================================================================
/** A dense symmetric positive definite matrix, factored in place. */
class Cholesky
{
public:
    Cholesky(std::vector<double> matrix, int order) : n(order), l(std::move(matrix))
    {
        for (int j = 0; j < n; ++j)
        {
            double d = at(j, j);

            for (int k = 0; k < j; ++k)
                d -= at(j, k) * at(j, k);

            at(j, j) = std::sqrt(d);

            for (int i = j + 1; i < n; ++i)
            {
                double s = at(i, j);

                for (int k = 0; k < j; ++k)
                    s -= at(i, k) * at(j, k);

                at(i, j) = s / at(j, j);
            }
        }
    }

    std::vector<double> solve(std::vector<double> b) const
    {
        for (int i = 0; i < n; ++i)
        {
            for (int k = 0; k < i; ++k)
                b[static_cast<std::size_t>(i)] -= at(i, k) * b[static_cast<std::size_t>(k)];

            b[static_cast<std::size_t>(i)] /= at(i, i);
        }

        for (int i = n - 1; i >= 0; --i)
        {
            for (int k = i + 1; k < n; ++k)
                b[static_cast<std::size_t>(i)] -= at(k, i) * b[static_cast<std::size_t>(k)];

            b[static_cast<std::size_t>(i)] /= at(i, i);
        }

        return b;
    }

private:
    double& at(int i, int j) { return l[static_cast<std::size_t>(i * n + j)]; }
    double at(int i, int j) const { return l[static_cast<std::size_t>(i * n + j)]; }

    int n;
    std::vector<double> l;
};

/**
    The band-limited ramp at entry k counts the step up to and including entry k; the ideal ramp,
    with its corner at the edge, counts one entry less from the edge on. The ramp's correction at k
    is therefore the step's correction summed over 0 .. k plus this, in entries.
*/
double rampOffset(int k)
{
    return k >= edge ? 1.0 : 0.0;
}

/** The cubic B-spline bump at u entries from its centre; it spans two knots either side. */
double bump(int u)
{
    const double x = std::abs(u) / static_cast<double>(knotSpacing);

    if (x < 1.0)
        return 2.0 / 3.0 - x * x + 0.5 * x * x * x;

    return x < 2.0 ? (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0 : 0.0;
}

constexpr int bumpReach = 2 * knotSpacing;
constexpr int knotCount = (correctionReach - firstEntry - bumpReach) / knotSpacing + 1;

int knotCentre(int a)
{
    return firstEntry + bumpReach + knotSpacing * a;
}

/** The bump of knot a at entry k. */
double knot(int a, int k)
{
    return bump(k - knotCentre(a));
}

/**
    The weight of the energy above Nyquist in a correction: the autocorrelation, at lag m
    entries, of a filter that passes, per sample, frequencies from half the sample rate
    up, each weighted by 1/f^2 (how strongly a partial at f aliases in a sawtooth).
*/
std::vector<double> aliasingWeight()
{
    std::vector<Complex> w(transformSize);

    for (int b = 1; b <= transformSize / 2; ++b)
    {
        const double f = static_cast<double>(b) * phases / transformSize;

        if (f >= 0.5)
            w[static_cast<std::size_t>(b)] = w[static_cast<std::size_t>(transformSize - b)] = 1.0 / (f * f);
    }

    transform(w, true);
    std::vector<double> lag(transformSize);

    for (std::size_t i = 0; i < lag.size(); ++i)
        lag[i] = w[i].real();

    return lag;
}

/**
    Adds to the plain correction the one combination of knot bumps that meets every pinned value
    exactly while its slope carries the least weighted energy above Nyquist.
*/
void pin(std::vector<double>& correction)
{
    const auto weight = aliasingWeight();
    auto lag = [&](int m) { return weight[static_cast<std::size_t>(std::abs(m))]; };

    auto bumpSlope = [](int u) { return bump(u) - bump(u - 1); };
    std::vector<double> toeplitz(knotCount);

    for (int m = 0; m < knotCount; ++m)
    {
        double sum = 0.0;

        for (int u = 1 - bumpReach; u <= bumpReach; ++u)
            for (int v = 1 - bumpReach; v <= bumpReach; ++v)
                sum += bumpSlope(u) * bumpSlope(v) * lag(knotSpacing * m + u - v);

        toeplitz[static_cast<std::size_t>(m)] = sum;
    }

    std::vector<double> energy(static_cast<std::size_t>(knotCount * knotCount));

    for (int a = 0; a < knotCount; ++a)
        for (int b = 0; b < knotCount; ++b)
            energy[static_cast<std::size_t>(a * knotCount + b)] =
                toeplitz[static_cast<std::size_t>(std::abs(a - b))] +
                (a == b ? smallness * toeplitz[0] : 0.0);

    const Cholesky energyFactor(std::move(energy), knotCount);

    // One row per pinned value: what each bump adds to it, and what is still missing.
    std::vector<std::vector<double>> rows;
    std::vector<double> missing;

    for (const auto& p : pinnedStep)
    {
        std::vector<double> row(knotCount);

        for (int a = 0; a < knotCount; ++a)
            row[static_cast<std::size_t>(a)] = knot(a, p.entry);

        rows.push_back(std::move(row));
        missing.push_back(p.value - correction[static_cast<std::size_t>(p.entry)]);
    }

    for (const auto& p : pinnedRamp)
    {
        std::vector<double> row(knotCount);
        double sum = rampOffset(p.entry);

        for (int k = 0; k <= p.entry; ++k)
            sum += correction[static_cast<std::size_t>(k)];

        for (int a = 0; a < knotCount; ++a)
            for (int k = 0; k <= p.entry; ++k)
                row[static_cast<std::size_t>(a)] += knot(a, k);

        rows.push_back(std::move(row));
        missing.push_back(p.value * phases - sum);
    }

    // Least energy under the pins: x = E^-1 R^T (R E^-1 R^T)^-1 missing.
    const auto pins = static_cast<int>(rows.size());
    std::vector<std::vector<double>> spread;

    for (const auto& row : rows)
        spread.push_back(energyFactor.solve(row));

    std::vector<double> schur(static_cast<std::size_t>(pins * pins));

    for (int i = 0; i < pins; ++i)
        for (int j = 0; j < pins; ++j)
        {
            double s = 0.0;

            for (int a = 0; a < knotCount; ++a)
                s += rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] *
                     spread[static_cast<std::size_t>(j)][static_cast<std::size_t>(a)];

            schur[static_cast<std::size_t>(i * pins + j)] = s;
        }

    const auto multipliers = Cholesky(std::move(schur), pins).solve(missing);

    for (int a = 0; a < knotCount; ++a)
    {
        double x = 0.0;

        for (int i = 0; i < pins; ++i)
            x += multipliers[static_cast<std::size_t>(i)] *
                 spread[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)];

        const int centre = knotCentre(a);

        for (int k = centre - bumpReach + 1; k < centre + bumpReach; ++k)
            correction[static_cast<std::size_t>(k)] += x * knot(a, k);
    }
}

void build(BandLimitedTables& tables)
{
    auto correction = plainCorrection();
    pin(correction);

    double sum = 0.0;

    for (int k = 0; k < size; ++k)
    {
        const auto index = static_cast<std::size_t>(k);
        const double value = correction[index];
        const double slope =
            k == edge - 1 ? correction[index + 1] + 1.0 - value : correction[index + 1] - value;
        tables.step[k] = {static_cast<float>(value), static_cast<float>(slope)};

        // From the step's end on the ramp is pinned to 0; past it only rounding would remain.
        sum += value;
        tables.ramp[k] = k < lastStepEntry ? static_cast<float>((sum + rampOffset(k)) / phases) : 0.0f;
    }

    tables.ramp[size] = 0.0f;
}
} // namespace

const BandLimitedTables& BandLimitedTables::get()
{
    static const std::unique_ptr<BandLimitedTables> tables = []
    {
        auto t = std::make_unique<BandLimitedTables>();
        build(*t);
        return t;
    }();

    return *tables;
}
