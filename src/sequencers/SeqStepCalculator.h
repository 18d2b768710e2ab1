#pragma once

#include "timing/steps/SwingTiming.h"
#include "timing/time/Signature.h"

#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace dataflow
{
class CallState;
}

/** One step waiting in the step calculator's queue until its swung time comes. A plain value. */
struct StepEvent
{
    std::int64_t time = 0; // the tick at which the step sounds, after swing
    int step = -999;
    std::int64_t length = 0; // from the swung start to the swung end
    int patternIndex = -1;
    bool forward = true; // the direction of travel when the step was chosen
    std::optional<std::int64_t> clipEnd;
};

/**
    Decides, tick by tick, which step of a pattern sounds and when.

    Once per patch tick the position calculator hands it the tick and a filled
    Parameters record of the pattern being played. The calculator starts and
    stops with the pattern's control action (on the quantize grid, driven by
    the triggers and the gate it was given), chooses each next step by the
    direction, the loop points, the count row and any forced step, measures
    each step by the step-length table, the multiply, divide and speed
    settings and rows with a carry of the fractions of a tick, moves it by the
    swing, and queues it; a queued step is handed to the listener on the tick
    its swung time comes (one step at most per tick).

    Audio thread only; nothing allocates after construction while fewer than
    queueCapacity steps wait, nothing locks or throws.
*/
class SeqStepCalculator
{
public:
    static constexpr int noStep = -999;
    static constexpr int queueCapacity = 1024;
    /** A step never repeats more often than this, whatever its count says. */
    static constexpr int maxRepeats = 64;
    /** A jump of the play position by more than this many ticks resynchronises. */
    static constexpr std::int64_t jumpTolerance = 5;

    enum Control
    {
        restart = 0,
        gate = 1,
        toggle = 2,
        oneShot = 3,
        oneStep = 4,
        freeRunning = 5,   // set only by the position calculator ("Auto")
        clipFollowing = 6, // set only by the position calculator ("Timeline")
    };

    enum Direction
    {
        forwardDirection = 0,
        reverseDirection = 1,
        randomDirection = 2,
        alternate = 3,
        pendulum = 4,
        reverseAlternate = 5,
        reversePendulum = 6,
        brownian = 7,
        stationary = 8,
    };

    enum State
    {
        idle = 0,
        running = 1,
        stopped = 2,
    };

    /**
        The pattern being played, filled by the position calculator before
        every call. "begin" and "end" lie in 0 .. steps - 1 (end below begin
        wraps the loop past the last step); the rows hold at least "steps"
        values each.

        Every call reads the signature and the control; the other fields only
        matter where a step starts, a jump resynchronises or triggers, the
        gate or the free run meet the quantize grid, so a record may leave
        them to complete(), which the calculator calls before it reads any of
        them.
    */
    class Parameters
    {
    public:
        virtual ~Parameters() = default;

        /** Fills the fields left for later; a record filled whole does nothing. */
        virtual void complete() noexcept {}

        virtual const std::uint8_t* speedRow() = 0;    // percent
        virtual const std::uint8_t* countRow() = 0;    // repeats
        virtual const std::uint8_t* multiplyRow() = 0; // 0 counts as 1
        virtual const std::uint8_t* divideRow() = 0;   // 0 counts as 1

        metre::Signature signature;
        bool resume = false;
        int control = restart;
        int quantize = 21; // step-length table index, 21 "Off"
        int swingBase = 2;
        double swingAmount = 0.0;
        int steps = 16;
        int begin = 0;
        int end = 15;
        int duration = 14; // clamped into 0 .. 20 where used
        int multiply = 1;
        int divide = 1;
        double speed = 100.0;
        int direction = forwardDirection;
        int countMod = 0;
    };

    /** Told on the audio thread, inside the calculator's calls. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A step sounds now. */
        virtual void stepTriggered(std::int64_t tick, const StepEvent& event, dataflow::CallState* state) = 0;
        /** Another pattern was set (-1 for none); the state is null outside a tick. */
        virtual void patternChanged(std::int64_t tick, int patternIndex, dataflow::CallState* state) = 0;
    };

    /** The listener and the generator (shared by all sequencers) must outlive the calculator. */
    SeqStepCalculator(Listener* listener, std::mt19937& random);

    /**
        Plays another pattern (or the same one from another start): the
        calculator goes idle with no current step and the swing counts from
        the tick. Steps already queued still sound, unless the index is -1.
    */
    void setPattern(std::int64_t tick, int patternIndex, std::int64_t patternStart,
                    std::optional<std::int64_t> clipEnd, dataflow::CallState* state);

    /** Idle, no position, no triggers, no forced step, gate off. */
    void reset() noexcept;

    void addTriggers(int count) noexcept { pendingTriggers += count; }
    void setGate(bool held) noexcept { gateHeld = held; }
    /** The step to play at the next step boundary; a negative step forgets it. */
    void setPlayStep(int stepToPlay) noexcept { forcedStep = stepToPlay < 0 ? noStep : stepToPlay; }

    bool isRunning() const noexcept { return state == running; }
    int getState() const noexcept { return state; }
    int getCurrentStep() const noexcept { return step; }
    int getPatternIndex() const noexcept { return patternIndex; }
    std::int64_t getStepStart() const noexcept { return stepStart; }
    std::int64_t getStepEnd() const noexcept { return stepEnd; }
    const SwingTiming& getSwing() const noexcept { return swing; }

    /** The per-tick entry. */
    void process(std::int64_t tick, Parameters& params, dataflow::CallState* state);

    /** The length in ticks of a step of the given pattern, at least 1. */
    static double stepTicks(Parameters& params, int step) noexcept;

    /** The ticks of one pass through the loop in play order, counts applied; currentStep for "Stationary". */
    static double passLength(Parameters& params, int currentStep) noexcept;

    /**
        The step after `previous` (noStep for none) and its phase, by the
        direction; noStep when nothing may play. Draws from the generator for
        "Random" and "Brownian".
    */
    std::pair<int, int> nextStep(Parameters& params, int previous, int previousPhase, bool allowWrap);

private:
    struct Loop;

    void startStep(std::int64_t tick) noexcept;
    void queueCurrentStep(std::int64_t tick);
    void advance(std::int64_t tick);
    bool walkOnce(std::int64_t tick);
    void seek(std::int64_t tick);
    void seekInClip(std::int64_t tick);
    void resync(std::int64_t tick);
    void start(std::int64_t tick, bool resetPosition, bool setStepStart) noexcept;
    void setSwingParameters() noexcept;
    int repeatsOf(int stepIndex) const noexcept;
    bool isForward() const noexcept;
    void dispatchDue(std::int64_t tick, dataflow::CallState* state);

    std::mt19937& random;
    Listener* listener;
    Parameters* params = nullptr; // the record of the call in progress

    int patternIndex = -1;
    std::int64_t patternStart = 0;
    std::optional<std::int64_t> clipEnd;
    bool patternChanged = false;
    SwingTiming swing;
    int state = stopped;
    int step = noStep;
    int repeatsLeft = 0;
    bool oneStepAllowed = false;
    int phase = 0;
    std::int64_t stepStart = 0;
    std::int64_t stepEnd = 0;
    std::int64_t lastTick = 0;
    std::vector<StepEvent> queue;
    int pendingTriggers = 0;
    bool gateHeld = false;
    double carry = 0.0;
    int forcedStep = noStep;
};
