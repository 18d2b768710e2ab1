/*
 * Converts decibels to meter deflection and back along six straight segments, and rescales
 * deflection to a position from 0 to 100. The rest handles the peak cells: peakOf raises one, and
 * take empties it for display.
 */
#include "foundation/parameters/MeterScale.h"

#include <algorithm>
#include <cmath>

namespace meterScale
{
namespace
{
double topDeflection(unsigned scale)
{
    return scale == zeroDb ? 100.0 : 125.0;
}
} // namespace

double dbToProportion(double dB)
{
    // Neighbouring segments meet, so the curve has no jumps: -60 dB gives 2.5 and -20 dB gives 50
    // from either side.
    if (dB < -70.0)
        return 0.0;
    if (dB < -60.0)
        return (dB + 70.0) * 0.25;
    if (dB < -50.0)
        return (dB + 60.0) * 0.5 + 2.5;
    if (dB < -40.0)
        return (dB + 50.0) * 0.75 + 7.5;
    if (dB < -30.0)
        return (dB + 40.0) * 1.5 + 15.0;
    if (dB < -20.0)
        return (dB + 30.0) * 2.0 + 30.0;
    return (dB + 20.0) * 2.5 + 50.0;
}

double proportionToDb(double d)
{
    // The thresholds are the deflections where the segments meet, tested from the top: 40 gives
    // -25 dB.
    if (d >= 50.0)
        return (d - 50.0) / 2.5 - 20.0;
    if (d >= 30.0)
        return (d - 30.0) * 0.5 - 30.0;
    if (d >= 15.0)
        return (d - 15.0) / 1.5 - 40.0;
    if (d >= 7.5)
        return (d - 7.5) / 0.75 - 50.0;
    if (d >= 2.5)
        return (d - 2.5) * 2.0 - 60.0;
    return d * 4.0 - 70.0;
}

double dbToScaled(double dB, unsigned scale)
{
    if (scale > plusTenDb)
        return 0.0;
    // On scale 1, -20 dB has deflection 50 and so position 50 / 125 * 100 = 40.
    return std::clamp(dbToProportion(dB) / topDeflection(scale) * 100.0, 0.0, 100.0);
}

double scaledToDb(double position, unsigned scale)
{
    if (scale > plusTenDb)
        return 0.0;
    return proportionToDb(position * topDeflection(scale) / 100.0);
}

} // namespace meterScale

// Starts from the cell's present value, so a quiet block does not lower a louder peak still
// waiting to be taken.
void peakOf(std::atomic<float>& peak, const float* samples, int count, int stride)
{
    // A NaN sample never compares above the running maximum, so it cannot win.
    float largest = peak.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        const float a = std::abs(samples[(long)i * stride]);
        if (a > largest)
            largest = a;
    }

    // Only a NaN already in the cell can arrive here.
    if (std::isnan(largest))
        largest = 0.0f;
    else if (largest > maxPeakGain)
        largest = maxPeakGain;

    peak.store(largest, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

namespace atomicFloat
{

void clear(std::atomic<float>& cell)
{
    cell.store(0.0f, std::memory_order_relaxed);
}

void clearAndFence(std::atomic<float>& cell)
{
    cell.store(0.0f, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Reading and zeroing are one step; with a separate load and store, a peak stored between them
// would be wiped unseen.
float take(std::atomic<float>& cell)
{
    return cell.exchange(0.0f, std::memory_order_acq_rel);
}

} // namespace atomicFloat
