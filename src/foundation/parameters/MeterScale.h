#pragma once

#include <atomic>

/**
    The one non-linear decibel scale that level meters, volume faders and the
    decibel converter share: the deflection of a peak meter that gives more room
    to the upper 20 dB. Deflection is in percent of the 0 dB point, so 0 dB is
    100 and +10 dB is 125.

    All functions are pure and may be called from any thread.
*/
namespace meterScale
{

/** Scale 0 ends at 0 dB, scale 1 at +10 dB. */
enum Scale : unsigned
{
    zeroDb = 0,
    plusTenDb = 1
};

/** Deflection of a level in decibels; 0 below -70 dB. */
double dbToProportion(double dB);

/** The inverse of dbToProportion; deflection 0 (or less) maps to -70 dB, never to minus infinity. */
double proportionToDb(double deflection);

/** Position 0 to 100 of a level on the given scale, clamped; a scale number above 1 gives 0. */
double dbToScaled(double dB, unsigned scale);

/** Decibels of a position on the given scale (the position is not clamped); a scale number above 1 gives 0.
 */
double scaledToDb(double position, unsigned scale);

} // namespace meterScale

/** The largest level a peak cell holds: +10 dB as linear gain. */
constexpr float maxPeakGain = 3.1622777f;

/**
    Raises a peak cell to the largest absolute value of `count` samples read every
    `stride` samples (stride 0 reads the first sample `count` times).

    Audio thread; allocates nothing. A NaN result stores 0 and a result above
    +10 dB stores maxPeakGain. The store is sequentially consistent, so the
    message thread's exchange sees every peak exactly once.
*/
void peakOf(std::atomic<float>& peak, const float* samples, int count, int stride);

/** Peak cells: written by the audio thread, taken by the message thread. */
namespace atomicFloat
{

/** Stores 0 in the cell (relaxed). */
void clear(std::atomic<float>& cell);

/** Stores 0 in the cell and then issues a full memory fence. */
void clearAndFence(std::atomic<float>& cell);

/** Exchanges the cell with 0 and returns what it held. */
float take(std::atomic<float>& cell);

} // namespace atomicFloat
