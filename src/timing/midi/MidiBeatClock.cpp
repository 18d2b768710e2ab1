/*
 * Turns incoming beat-clock messages into listener calls. Start, continue and song position only
 * set pending flags, which the next onClock delivers before it measures the interval since the
 * previous clock. The intervals feed a small ring whose median gives the tempo, so a single late
 * clock hardly disturbs it.
 */
#include "timing/midi/MidiBeatClock.h"

#include <algorithm>
#include <cmath>

MidiBeatClock::MidiBeatClock(Listener* l) noexcept : listener(l) {}

void MidiBeatClock::onClock(double t) noexcept
{
    if (positionPending)
    {
        positionPending = false;
        if (listener != nullptr)
            listener->songPositionChanged(songPosition);
    }

    if (startPending)
    {
        if (listener != nullptr)
            listener->started();
        startPending = false;
    }

    ++ticksSinceReport;

    // Zero stands for no previous clock, so the first one after a reset only records its time.
    if (lastTickTime > 0.0 && t > 0.0)
    {
        const auto interval = t - lastTickTime;

        // After a long silence the clock restarts; the gap says nothing about the tempo.
        if (interval > 1000.0)
        {
            writeIndex = 0;
            lastTickTime = t;
            return;
        }

        if (numIntervals < maxIntervals)
        {
            intervals[static_cast<size_t>(numIntervals++)] = interval;
        }
        else
        {
            intervals[static_cast<size_t>(writeIndex)] = interval;
            writeIndex = (writeIndex + 1) % maxIntervals;
        }

        // A median of 20 ms is 50 clocks a second, or 125 BPM at 24 clocks to the beat.
        auto bpm = 1000.0 / typicalInterval() / 24.0 * 60.0;
        // A negative median, possible if the times run backwards, is not reported.
        if (bpm > 0.0)
        {
            bpm = std::clamp(bpm, 30.0, 250.0);
            // With lastReportedTempo at 0 the clamped tempo differs by at least 30, so the first
            // value is reported at once.
            if (ticksSinceReport > 12 || std::abs(bpm - lastReportedTempo) > 0.5)
            {
                lastReportedTempo = bpm;
                ticksSinceReport = 0;
                if (listener != nullptr)
                    listener->tempoChanged(bpm);
            }
        }
    }

    lastTickTime = t;
}

void MidiBeatClock::onStart() noexcept
{
    songPosition = 0;
    positionPending = true;
    startPending = true;
}

void MidiBeatClock::onContinue() noexcept
{
    // Unlike onStart, leaves the song position as it was and queues no position report.
    startPending = true;
}

void MidiBeatClock::onStop() noexcept
{
    if (listener != nullptr)
        listener->stopped();
}

void MidiBeatClock::onSongPosition(int sixteenths) noexcept
{
    songPosition = sixteenths;
    positionPending = true;
}

void MidiBeatClock::reset() noexcept
{
    lastTickTime = 0.0;
    positionPending = false;
    startPending = false;
    songPosition = 0;
    ticksSinceReport = 0;
    lastReportedTempo = 0.0;
    writeIndex = 0;
}

double MidiBeatClock::typicalInterval() const noexcept
{
    if (numIntervals == 0)
        return 0.0;

    // Sorting a copy keeps the ring's slots in place for writeIndex.
    auto sorted = intervals;
    const auto end = sorted.begin() + numIntervals;
    std::sort(sorted.begin(), end);

    const auto middle = static_cast<size_t>(numIntervals / 2);
    if (numIntervals % 2 == 1)
        return sorted[middle];

    // With 12 intervals this averages the sorted entries 5 and 6.
    return (sorted[middle - 1] + sorted[middle]) / 2.0;
}
