/*
 * Computes the oscillator's correction tables once and hands out one shared copy. The first call
 * to get designs a minimum-phase step through four transforms; build then samples that step around
 * the ideal edge, subtracts the edge and accumulates the remainder into the ramp. Each transform
 * costs the square of its 4609-point length, so the first call is slow, while later ones only
 * return the reference.
 */
#include "ugen/BandLimitedTables.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;
constexpr int zeroCrossings = 36;
constexpr double cutoff = 0.95;

/** A plain transform of any length, with its twiddles from one table. */
class Transform
{
public:
    explicit Transform(int length) : n(length), twiddles(static_cast<std::size_t>(length))
    {
        for (int k = 0; k < n; ++k)
            twiddles[static_cast<std::size_t>(k)] = std::polar(1.0, -2.0 * pi * k / n);
    }

    std::vector<Complex> run(const std::vector<Complex>& in, bool inverse) const
    {
        std::vector<Complex> out(static_cast<std::size_t>(n));

        for (int k = 0; k < n; ++k)
        {
            Complex sum;
            long index = 0;

            for (int t = 0; t < n; ++t)
            {
                const auto w = twiddles[static_cast<std::size_t>(index)];
                sum += in[static_cast<std::size_t>(t)] * (inverse ? std::conj(w) : w);
                // index is k x t modulo n, kept in range by one subtraction because both terms are
                // below n; for n = 5 and k = 3 it runs 0, 3, 1, 4, 2.
                index += k;

                if (index >= n)
                    index -= n;
            }

            out[static_cast<std::size_t>(k)] = inverse ? sum / static_cast<double>(n) : sum;
        }

        return out;
    }

private:
    int n;
    std::vector<Complex> twiddles;
};

/** The minimum-phase band-limited step at 64 points per sample, rising from 0 to 1. */
std::vector<double> minimumPhaseStep()
{
    // 36 x 2 x 64 + 1 = 4609 points; the odd length puts the sinc's peak exactly on the middle
    // one, i = 2304, where x is 0.
    const int n = zeroCrossings * 2 * BandLimitedTables::phases + 1;
    const Transform transform(n);
    std::vector<Complex> signal(static_cast<std::size_t>(n));

    for (int i = 0; i < n; ++i)
    {
        const double x = (-zeroCrossings + 2.0 * zeroCrossings * i / (n - 1)) * cutoff;
        const double sinc = x == 0.0 ? 1.0 : std::sin(pi * x) / (pi * x);
        const double f = 2.0 * pi * i / (n - 1);
        const double window =
            0.35875 - 0.48829 * std::cos(f) + 0.14128 * std::cos(2.0 * f) - 0.01168 * std::cos(3.0 * f);
        signal[static_cast<std::size_t>(i)] = sinc * window;
    }

    // Real cepstrum, folded onto its causal half, back through the exponential.
    auto spectrum = transform.run(signal, false);

    // The tiny offset keeps the logarithm finite where a magnitude is 0.
    for (auto& v : spectrum)
        v = std::log(std::abs(v) + 1.0e-300);

    const auto cepstrum = transform.run(spectrum, true);
    std::vector<Complex> folded(static_cast<std::size_t>(n));
    folded[0] = cepstrum[0].real();

    // An odd length has no unpaired middle entry, so 1 to 2304 are doubled and the later ones,
    // which stand for negative times, stay 0.
    for (int i = 1; i <= n / 2; ++i)
        folded[static_cast<std::size_t>(i)] = 2.0 * cepstrum[static_cast<std::size_t>(i)].real();

    auto minimum = transform.run(folded, false);

    for (auto& v : minimum)
        v = std::exp(v);

    const auto impulse = transform.run(minimum, true);
    std::vector<double> step(static_cast<std::size_t>(n));
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        step[static_cast<std::size_t>(i)] = sum += impulse[static_cast<std::size_t>(i)].real();

    // Dividing by the final sum makes the last entry 1, so the 1.0 that stepAt returns past the
    // end joins on without a jump.
    for (auto& v : step)
        v /= sum;

    return step;
}

void build(BandLimitedTables& tables)
{
    const auto step = minimumPhaseStep();
    const auto n = static_cast<int>(step.size());

    // The ideal edge goes to the step's centroid: there the step and the ideal one enclose
    // equal areas, and the integrated correction comes back to 0 at the table's end.
    double centroid = 0.0;

    for (double v : step)
        centroid += 1.0 - v;

    auto stepAt = [&](int entry)
    {
        const double x = entry - BandLimitedTables::edge + centroid;

        if (x <= 0.0)
            return 0.0;

        // Also keeps the read of step[i + 1] below inside the vector.
        if (x >= n - 1)
            return 1.0;

        const int i = static_cast<int>(x);
        const double f = x - i;
        return step[static_cast<std::size_t>(i)] * (1.0 - f) + step[static_cast<std::size_t>(i + 1)] * f;
    };

    auto residual = [&](int entry) { return stepAt(entry) - (entry >= BandLimitedTables::edge ? 1.0 : 0.0); };

    double area = 0.0;

    for (int k = 0; k < BandLimitedTables::size; ++k)
    {
        const double value = residual(k);
        // Between entries 255 and 256 the residual also drops by the ideal edge's 1; taking this
        // slope from the step itself keeps that jump out of the interpolation.
        const double slope =
            k == BandLimitedTables::edge - 1 ? stepAt(k + 1) - stepAt(k) : residual(k + 1) - value;
        tables.step[k] = {static_cast<float>(value), static_cast<float>(slope)};
        // Stored before value is added, so ramp[k] sums the entries before k and ramp[0] is 0;
        // dividing by 64 converts from table entries to samples.
        tables.ramp[k] = static_cast<float>(area / BandLimitedTables::phases);
        area += value;
    }

    tables.ramp[BandLimitedTables::size] = 0.0f;
}
} // namespace

const BandLimitedTables& BandLimitedTables::get()
{
    // A local static is initialised once even when threads race; the others wait until build has
    // filled the tables.
    static const std::unique_ptr<BandLimitedTables> tables = []
    {
        auto t = std::make_unique<BandLimitedTables>();
        build(*t);
        return t;
    }();

    return *tables;
}
