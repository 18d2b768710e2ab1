/*
 * Turns the peaks gathered in a shared atomic cell into a falling level and a held peak. Each
 * update measures the time since the one before, so the fall does not depend on the frame rate.
 */
#include "foundation/parameters/MeterBallistics.h"

#include "foundation/parameters/MeterScale.h"

#include <chrono>
#include <cmath>

namespace
{
int64_t wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

// The members' declared order matters: clock must be ready before lastUpdate calls it.
MeterBallistics::MeterBallistics(std::atomic<float>& sourceCell, Clock clockToUse)
    : source(sourceCell), clock(clockToUse ? std::move(clockToUse) : Clock(wallClockMs)), lastUpdate(clock()),
      peakTime(lastUpdate)
{
}

bool MeterBallistics::update()
{
    const float oldLevel = level;
    const float oldPeak = peak;

    const int64_t now = clock();
    const int64_t elapsed = now - lastUpdate;
    lastUpdate = now;

    // The exponent is in seconds: 500 ms multiplies the level by about 0.088.
    level = (float)(level * std::pow(fallPerSecond, (double)elapsed / 1000.0));

    const float incoming = atomicFloat::take(source);
    if (incoming > level)
        level = incoming;

    // An equal peak does not restart the hold time.
    if (incoming > peak)
    {
        peak = incoming;
        peakTime = now;
    }

    if (peak > 0.0f && now - peakTime > peakHoldMs)
        peak = 0.0f;

    return std::abs(level - oldLevel) > 2e-6f || std::abs(peak - oldPeak) > 2e-6f;
}
