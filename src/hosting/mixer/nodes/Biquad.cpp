/*
 * Computes low-pass coefficients by the bilinear transform, scaled so that a constant input
 * settles at its own value; the cutoff must stay below 0.5, where the tangent blows up.
 */
#include "hosting/mixer/nodes/Biquad.h"

#include <cmath>

namespace mixer::nodes
{

void Biquad::makeLowPass(double cutoff, double q) noexcept
{
    const double k = std::tan(M_PI * cutoff);
    const double norm = 1.0 / (1.0 + k / q + k * k);
    a0 = k * k * norm;
    a1 = 2.0 * a0;
    a2 = a0;
    b1 = 2.0 * (k * k - 1.0) * norm;
    b2 = (1.0 - k / q + k * k) * norm;
}

} // namespace mixer::nodes
