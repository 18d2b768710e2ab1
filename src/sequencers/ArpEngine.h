#pragma once

#include <cstdint>
#include <random>
#include <vector>

class SwingTiming;

namespace dataflow
{
class CallState;
}

namespace arp
{

class Settings;

/** One held key, in arpeggio order. */
struct HeldNote
{
    std::int8_t note = 0;
    std::int8_t velocity = 0;
};

/** A note that has been started and waits for its note-off. */
struct SoundingNote
{
    std::uint8_t note = 0;
    std::uint8_t channel = 1;
    std::int64_t remaining = 0; ///< ticks until the note-off
};

/** A step chosen on its boundary that plays once the (swung) start is reached. */
struct ScheduledStep
{
    std::int64_t time = 0; ///< the tick counter at which it starts
    std::int32_t step = 0;
    std::int64_t length = 0;
};

/** What the engine tells its owner; every call comes from Engine::tick on the audio thread. */
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void stepStarted(int step, bool played, dataflow::CallState& state) = 0;
    virtual void noteOn(int note, int velocity, int channel, dataflow::CallState& state) = 0;
    virtual void noteOff(int note, int channel, dataflow::CallState& state) = 0;
    /** The MIDI note to play for a pitch, or -1 for none. */
    virtual int createNote(int pitch) = 0;
};

/**
    The playing part of the arpeggiator: it keeps the held notes in arpeggio
    order (by pitch or as played), runs a step clock in patch ticks from the last
    restart, picks one held note per step through the arp mode and the step's
    source-note choice, and hands the listener the step, its note-on and, when the
    gate has run out, its note-off.

    The clock restarts when a note arrives while nothing is held or sounding, or
    at every note-on with retrigger. A step boundary that finds no held note
    stops the clock until the next restart; so does a region without a playable
    step (count above 0).

    Audio thread only. Construction reserves every list (1024 scheduled steps,
    128 sounding notes, 128 held notes); after that nothing allocates, locks or
    throws. Not copyable.
*/
class Engine
{
public:
    static constexpr int none = -999;
    static constexpr int maxSounding = 128;
    static constexpr int maxScheduled = 1024;

    enum State
    {
        idle = 0,
        running = 1,
        stopped = 2,
    };

    /** Settings, swing and listener are the owner's and outlive the engine. */
    Engine(std::mt19937& random, Settings& settings, const SwingTiming& swing, Listener& listener);

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /** A note-on; a note already held moves to its new place with the new velocity. */
    void addNote(int note, int velocity);
    /** A note-off; nothing when the note is not held. */
    void removeNote(int note);
    /** One patch tick: note ends, the step boundary, then the step due now. */
    void tick(dataflow::CallState& state);

    /** A new mode forgets the note position (the direction stays). */
    void setArpMode(int mode) noexcept;
    /** A new sort order forgets the position and every held note; sounding notes play on. */
    void setSortMode(int mode) noexcept;
    /** The step the next step boundary jumps to; a negative step clears the request. */
    void setPendingStep(int step) noexcept { pendingStep = step < 0 ? none : step; }

    /** The panic: no held notes, every sounding note ends at the next tick, which also stops the clock. */
    void allNotesOff() noexcept;

    bool isStepPlayable(int step);
    /** The first playable step of 0 .. min(upTo, numSteps - 1), or none. */
    int firstPlayableStep(int upTo);

    //==============================================================================
    std::int64_t getTickCounter() const noexcept { return tickCounter; }
    int getStep() const noexcept { return step; }
    int getShownStep() const noexcept { return shownStep; }
    std::int64_t getShownStepStart() const noexcept { return shownStepStart; }
    std::int64_t getShownStepLength() const noexcept { return shownStepLength; }
    int getState() const noexcept { return state; }
    int getPosition() const noexcept { return position; }
    int getDirection() const noexcept { return direction; }
    int getNumHeld() const noexcept { return heldCount; }
    const HeldNote& getHeld(int index) const noexcept { return held[index]; }
    int getNumSounding() const noexcept { return (int)sounding.size(); }
    int getCountdown() const noexcept { return countdown; }

private:
    void restart() noexcept;
    void removeAt(int index) noexcept;
    void chooseStep();
    /** The first playable step from `from` on, wrapping round to 0; none when there is none. */
    int findPlayableFrom(int from);
    void schedule(int chosen);
    void dispatch(dataflow::CallState& state);
    void playStep(int s, std::int64_t length, dataflow::CallState& state);
    void chooseNote(int source);
    void move(int mode);
    bool isUpMode(int mode) const noexcept { return mode < 3; }
    bool movingUp() const noexcept;

    std::mt19937& random;
    Settings& settings;
    const SwingTiming& swing;
    Listener& listener;

    std::int64_t tickCounter = 0;
    std::int32_t step = none;
    std::int32_t shownStep = none;
    std::int32_t repeatsLeft = 0;
    HeldNote held[128];
    std::int32_t sortMode = 0;
    std::int32_t arpMode = 0;
    std::int32_t direction = 0;
    std::int32_t position = none;
    std::int32_t heldCount = 0;
    std::vector<ScheduledStep> scheduled;
    std::vector<SoundingNote> sounding;
    std::int32_t countdown = 0;
    std::int64_t shownStepStart = 0;
    std::int64_t shownStepLength = 0;
    double carry = 0;
    std::int32_t state = idle;
    std::int32_t pendingStep = none;
};

} // namespace arp
