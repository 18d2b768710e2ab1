#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

/**
    The falling display level and the held peak of one level meter.

    The audio side gathers peaks into a cell with peakOf(); once per display
    frame the meter calls update(), which takes the cell's value (leaving 0 in
    it), lets the level fall by a factor of 128 per second and lets a held peak
    expire 2 s after it was set. Message thread only.
*/
class MeterBallistics
{
public:
    /** Milliseconds since 1970; injectable so that tests need no real time. */
    using Clock = std::function<int64_t()>;

    /** Watches `source`, which must outlive this object. Level and peak start at 0. */
    explicit MeterBallistics(std::atomic<float>& source, Clock clock = {});

    /** Advances the display; true when the level or the held peak moved by more than 2e-6. */
    bool update();

    float getLevel() const { return level; }
    float getPeak() const { return peak; }

    /** How long a peak is held, and how far the level falls per second. */
    static constexpr int64_t peakHoldMs = 2000;
    static constexpr double fallPerSecond = 1.0 / 128.0;

private:
    std::atomic<float>& source;
    Clock clock;
    float level = 0.0f;
    float peak = 0.0f;
    int64_t lastUpdate;
    int64_t peakTime;
};
