#pragma once

namespace mixer::nodes
{

/**
    A second-order filter in transposed direct form II. A new one passes its
    input unchanged; makeLowPass turns it into a low-pass without touching its
    state. Not thread-safe: one thread filters, and coefficients change only
    while it does not run.
*/
class Biquad
{
public:
    /** cutoff is a fraction of the sample rate; the state z1, z2 is kept. */
    void makeLowPass(double cutoff, double q) noexcept;

    float process(float x) noexcept
    {
        const double y = a0 * x + z1;
        z1 = a1 * x + z2 - b1 * y;
        z2 = a2 * x - b2 * y;
        return static_cast<float>(y);
    }

    void resetState() noexcept { z1 = z2 = 0.0; }

private:
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
};

} // namespace mixer::nodes
