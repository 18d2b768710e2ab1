#pragma once

#include <array>
#include <cstdint>

/**
    Derives tempo, song position, start and stop from the MIDI beat-clock
    messages of an external device.

    The tempo is the median of the last 12 intervals between timing clocks (24
    to the quarter note), clamped to 30..250 BPM; it is reported on the first
    clock that has an interval, again every 13 clocks, and at once when it moves
    by more than 0.5 BPM. A gap of more than a second discards that interval.
    Song positions and starts are delivered at the next clock, position first;
    a stop at once.

    Every member except reset runs on the MIDI input thread; reset must not run
    while a message is being handled (SyncListener runs it on that thread too).
    Nothing allocates.
*/
class MidiBeatClock
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tempoChanged(double bpm) = 0;
        virtual void songPositionChanged(int sixteenths) = 0;
        virtual void started() = 0;
        virtual void stopped() = 0;
    };

    /** The listener is not owned; null reports to nobody. */
    explicit MidiBeatClock(Listener* listener) noexcept;

    /** One timing clock message received at that time on a millisecond counter. */
    void onClock(double milliseconds) noexcept;
    void onStart() noexcept;
    void onContinue() noexcept;
    void onStop() noexcept;
    void onSongPosition(int sixteenths) noexcept;

    /** Back to idle; the intervals already measured stay. */
    void reset() noexcept;

    /** The median of the stored intervals in milliseconds; 0 when none is stored. */
    double typicalInterval() const noexcept;

private:
    static constexpr int maxIntervals = 12;

    Listener* listener;
    double lastTickTime = 0.0;
    bool positionPending = false;
    std::int32_t songPosition = 0;
    bool startPending = false;
    std::int32_t ticksSinceReport = 0;
    double lastReportedTempo = 0.0;
    std::array<double, maxIntervals> intervals{};
    int numIntervals = 0;
    std::int32_t writeIndex = 0;
};
