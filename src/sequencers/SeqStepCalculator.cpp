/*
 * Decides on each tick whether a step begins, and tells the listener when its swung time arrives.
 * process() first lets the control mode turn waiting triggers and the gate into a running or
 * stopped state, then realigns the position if the tick has jumped, then advances once the current
 * step has ended. The walk through the pattern is a pair of step and phase that nextStep() works
 * out from the loop. Step times are kept unswung, and swing is applied just to the queued events.
 * The private helpers read the parameters through a pointer set by process(), and complete() has
 * to run before they touch the rows.
 */
#include "sequencers/SeqStepCalculator.h"

#include "timing/steps/StepDurations.h"
#include "timing/time/MusicalTime.h"

#include <algorithm>
#include <cmath>

/**
    The loop of the pattern as offsets from "begin": offset k is step
    (begin + k) mod steps, for k in 0 .. length - 1. first, second,
    secondLast and last are the offsets of the playable steps at the ends
    (-1 when there is none), so that wrapping loops need no special case.
*/
struct SeqStepCalculator::Loop
{
    // Clamps the bounds itself, so the offsets below stay valid for whatever the parameters hold.
    Loop(SeqStepCalculator::Parameters& p) : counts(p.countRow()), countMod(p.countMod)
    {
        steps = std::clamp(p.steps, 1, 1024);
        begin = std::clamp(p.begin, 0, steps - 1);
        const int end = std::clamp(p.end, 0, steps - 1);
        // With 16 steps, begin 14 and end 1 the length is 1 - 14 + 1 + 16 = 4: steps 14, 15, 0 and
        // 1.
        length = end - begin + 1 + (end < begin ? steps : 0);

        for (int k = 0; k < length && first < 0; ++k)
            if (playable(k))
                first = k;

        for (int k = length - 1; k >= 0 && last < 0; --k)
            if (playable(k))
                last = k;

        if (first >= 0)
        {
            // These searches stop at last and first, so both ends must be known before. With a
            // single playable step both results are -1.
            second = nextAfter(first);
            secondLast = prevBefore(last);
        }
    }

    int stepAt(int offset) const noexcept { return (begin + offset) % steps; }
    // The offset can mute or wake a step: a count of 1 with -1 is skipped, a count of 0 with +1
    // plays.
    bool playable(int offset) const noexcept { return int(counts[stepAt(offset)]) + countMod > 0; }
    bool any() const noexcept { return first >= 0; }
    bool single() const noexcept { return first == last; }

    /** The offset of a step of the loop; -1 for a step outside it. */
    int offsetOf(int stepIndex) const noexcept
    {
        if (stepIndex < 0 || stepIndex >= steps)
            return -1;
        // Adding steps keeps the remainder from going negative: step 1 in a loop from 14 of 16
        // gives 3.
        const int k = (stepIndex - begin + steps) % steps;
        return k < length ? k : -1;
    }

    // True between the playable ends, even for a step that is itself unplayable, so a walk can go
    // on from a step that was muted while it played.
    bool inside(int stepIndex) const noexcept
    {
        const int k = offsetOf(stepIndex);
        return k >= 0 && k >= first && k <= last;
    }

    /** The nearest playable offset after k, not past last; -1 when none. */
    int nextAfter(int k) const noexcept
    {
        for (int i = k + 1; i <= last; ++i)
            if (playable(i))
                return i;
        return -1;
    }

    /** The nearest playable offset before k, not before first; -1 when none. */
    int prevBefore(int k) const noexcept
    {
        for (int i = k - 1; i >= first; --i)
            if (playable(i))
                return i;
        return -1;
    }

    const std::uint8_t* counts;
    int countMod;
    int steps = 1;
    int begin = 0;
    int length = 1;
    int first = -1;
    int last = -1;
    int second = -1;
    int secondLast = -1;
};

namespace
{
// Fractions that add up to a whole tick may end just below 1.0 through rounding; this lets them
// count as one.
constexpr double carryThreshold = 0.99999;
constexpr int noStep = SeqStepCalculator::noStep;
} // namespace

SeqStepCalculator::SeqStepCalculator(Listener* l, std::mt19937& r) : random(r), listener(l)
{
    // Keeps push_back() from allocating during a tick while the queue stays within its capacity.
    queue.reserve(queueCapacity);
}

// Restarts the position when the index, the start or the clip end differs; an identical call
// leaves playback undisturbed.
void SeqStepCalculator::setPattern(std::int64_t tick, int index, std::int64_t start,
                                   std::optional<std::int64_t> end, dataflow::CallState* callState)
{
    // The listener hears of a change of index alone, and before the new index is stored here.
    if (index != patternIndex && listener != nullptr)
        listener->patternChanged(tick, index, callState);

    if (index == patternIndex && start == patternStart && end == clipEnd)
        return;

    patternIndex = index;
    patternStart = start;
    clipEnd = end;
    // Stays set until process() next gets to run the walk; a clip-following pattern starts from
    // it.
    patternChanged = true;

    state = idle;
    step = noStep;
    phase = 0;
    swing.setOrigin(tick);

    if (index == -1)
        pendingTriggers = 0;
}

void SeqStepCalculator::reset() noexcept
{
    step = noStep;
    carry = 0.0;
    stepStart = stepEnd = 0;
    state = idle;
    pendingTriggers = 0;
    forcedStep = noStep;
    gateHeld = false;
}

// The step's length in ticks, fraction included. A base of 24 with multiply 3, divide 2 and a
// speed of 200 gives 24 * 3 / 2 / 2 = 18.
double SeqStepCalculator::stepTicks(Parameters& p, int stepIndex) noexcept
{
    const double base = durationStepTicks(std::clamp(p.duration, 0, 20), p.multiply, p.divide, p.speed);
    const double speed = p.speedRow()[stepIndex] / 100.0;

    // A speed of 0 would divide by zero below, so the step gets the length of a stopped one.
    if (!(speed > 0.0))
        return stepDurations::stoppedStepTicks;

    // A 0 in either row counts as 1, which also keeps the division defined.
    const auto multiply = std::max<int>(1, p.multiplyRow()[stepIndex]);
    const auto divide = std::max<int>(1, p.divideRow()[stepIndex]);
    const double result = base * multiply / divide / speed;
    // A step lasts at least one tick, so the loops that walk from step to step move forward in
    // time.
    return result > 1.0 ? result : 1.0;
}

// The ticks of one full cycle, which lets a seek skip whole cycles by arithmetic. Four steps of 24
// ticks with one repeat take 96 forward, 192 for alternate, where both ends play twice, and 144
// for pendulum, where they play once.
double SeqStepCalculator::passLength(Parameters& p, int currentStep) noexcept
{
    const Loop loop(p);
    const int c = loop.length;
    double sum = 0.0;

    auto visit = [&](int offset)
    {
        const int s = loop.stepAt(offset);
        // Unplayable steps come out with 0 repeats and add nothing, so the sum needs no separate
        // test for them.
        sum += stepTicks(p, s) * std::clamp(int(p.countRow()[s]) + p.countMod, 0, maxRepeats);
    };

    switch (p.direction)
    {
    case reverseDirection:
        for (int k = c - 1; k >= 0; --k)
            visit(k);
        break;
    case alternate:
        for (int k = 0; k < c; ++k)
            visit(k);
        for (int k = c - 1; k >= 0; --k)
            visit(k);
        break;
    case reverseAlternate:
        for (int k = c - 1; k >= 0; --k)
            visit(k);
        for (int k = 0; k < c; ++k)
            visit(k);
        break;
    case pendulum:
        if (c == 1)
            visit(0);
        else
        {
            for (int k = 0; k <= c - 2; ++k)
                visit(k);
            for (int k = c - 1; k >= 1; --k)
                visit(k);
        }
        break;
    case reversePendulum:
        if (c == 1)
            visit(0);
        else
        {
            for (int k = c - 1; k >= 1; --k)
                visit(k);
            for (int k = 0; k <= c - 2; ++k)
                visit(k);
        }
        break;
    case stationary:
    {
        // Without a current step (a clip-following seek right after a pattern
        // change) the pass is measured on the step the walk starts from.
        int s = currentStep;
        if (loop.offsetOf(s) < 0)
            s = loop.any() ? loop.stepAt(loop.first) : -1;
        // One pass is taken as the same step played once for each offset of the loop.
        if (s >= 0)
            sum = stepTicks(p, s) * std::clamp(int(p.countRow()[s]) + p.countMod, 0, maxRepeats) * c;
        break;
    }
    default:
        for (int k = 0; k < c; ++k)
            visit(k);
        break;
    }

    return sum;
}

// Works out the step after "previous" without storing it, so callers can probe first and commit
// later. The phase is 0 on the first leg of a two-way direction and 1 on the way back. Without
// allowWrap, the directions that have an end return noStep there. The random directions do draw
// from the shared generator on each call.
std::pair<int, int> SeqStepCalculator::nextStep(Parameters& p, int previous, int previousPhase, bool allowWrap)
{
    const Loop loop(p);

    if (!loop.any())
        return {noStep, 0};

    const int first = loop.stepAt(loop.first);
    const int last = loop.stepAt(loop.last);
    const int direction = p.direction;
    // The loop may have been moved while a step played. Such a step has no neighbours, and next()
    // and prev() then give -1.
    const bool outside = !loop.inside(previous);
    const int prevOffset = outside ? -1 : loop.offsetOf(previous);

    auto at = [&](int offset) { return offset < 0 ? noStep : loop.stepAt(offset); };
    auto next = [&]() { return outside ? -1 : loop.nextAfter(prevOffset); };
    auto prev = [&]() { return outside ? -1 : loop.prevBefore(prevOffset); };

    // A step set from outside overrides the direction, which just decides to which side an
    // unplayable one gives way. The phase goes back to 0.
    if (forcedStep != noStep)
    {
        const bool backward = direction == reverseDirection ||
                              ((direction == alternate || direction == pendulum) && previousPhase == 1) ||
                              ((direction == reverseAlternate || direction == reversePendulum) && previousPhase == 0);
        int k = loop.inside(forcedStep) ? loop.offsetOf(forcedStep) : (backward ? loop.last : loop.first);

        if (backward)
            while (k >= loop.first && !loop.playable(k))
                --k;
        else
            while (k <= loop.last && !loop.playable(k))
                ++k;

        return {k >= loop.first && k <= loop.last ? loop.stepAt(k) : noStep, 0};
    }

    auto randomStep = [&]()
    {
        // Both ends are included: offsets 1 to 4 make a draw from 0 to 3.
        std::uniform_int_distribution<int> pick(0, loop.last - loop.first);
        return std::pair<int, int>{loop.stepAt(loop.first + pick(random)), 0};
    };

    switch (direction)
    {
    case forwardDirection:
    {
        if (previous == noStep || outside)
            return {first, 0};
        const int k = next();
        // At the end of the loop the walk wraps to the first step, or ends the pass when wrapping
        // is not allowed.
        return {k >= 0 ? at(k) : (allowWrap ? first : noStep), previousPhase};
    }
    case reverseDirection:
    {
        if (previous == noStep || outside)
            return {last, 0};
        const int k = prev();
        return {k >= 0 ? at(k) : (allowWrap ? last : noStep), previousPhase};
    }
    case randomDirection:
        return randomStep();
    case alternate:
    {
        if (previous == noStep)
            return {first, 0};
        if (previousPhase == 0)
        {
            const int k = next();
            // The end step is given again with the phase turned, so four steps run 0 1 2 3 3 2 1
            // 0, and then 0 again.
            return k >= 0 ? std::pair<int, int>{at(k), 0} : std::pair<int, int>{last, 1};
        }
        const int k = prev();
        if (k >= 0)
            return {at(k), 1};
        return {allowWrap ? first : noStep, 0};
    }
    case reverseAlternate:
    {
        if (previous == noStep)
            return {last, 0};
        if (previousPhase == 0)
        {
            const int k = prev();
            // The mirror of alternate: 3 2 1 0 0 1 2 3.
            return k >= 0 ? std::pair<int, int>{at(k), 0} : std::pair<int, int>{first, 1};
        }
        const int k = next();
        if (k >= 0)
            return {at(k), 1};
        return {allowWrap ? last : noStep, 0};
    }
    case pendulum:
    {
        if (previous == noStep)
            return {first, 0};
        if (previousPhase == 0)
        {
            // With one playable step there is no second or second last to compare with, so just
            // the phase changes.
            if (loop.single())
                return {first, 1};
            const int k = next();
            // Stopping at the second last leaves the end step to the turn below, so it plays once:
            // 0 1 2 3 2 1, then 0 again.
            if (k >= 0 && k <= loop.secondLast)
                return {at(k), 0};
            return {last, 1};
        }
        if (outside && allowWrap)
            return {first, 0};
        if (loop.single())
            return {allowWrap ? first : noStep, 0};
        const int k = prev();
        if (k >= 0 && k >= loop.second)
            return {at(k), 1};
        return {allowWrap ? first : noStep, 0};
    }
    case reversePendulum:
    {
        if (previous == noStep)
            return {last, 0};
        if (previousPhase == 0)
        {
            if (outside && allowWrap)
                return {last, 0};
            if (loop.single() || outside)
                return {first, 1};
            const int k = prev();
            // Stops short of the first step, which the turn below plays once: 3 2 1 0 1 2, then 3
            // again.
            if (k >= 0 && k >= loop.second)
                return {at(k), 0};
            return {first, 1};
        }
        if (loop.single())
            return {allowWrap ? first : noStep, 0};
        const int k = next();
        if (k >= 0 && k <= loop.secondLast)
            return {at(k), 1};
        return {allowWrap ? last : noStep, 0};
    }
    case brownian:
    {
        if (previous == noStep)
            return randomStep();

        std::uint32_t quotient = 3;
        // Splits the 32-bit range into three equal parts for back, stay and forward. The divisor
        // times 3 is 4294967295, so that one value gives 3 and is drawn again.
        while (quotient >= 3)
            quotient = std::uint32_t(random()) / 1431655765u;

        const int steps = loop.steps;
        int result = previous;
        // This direction moves in step numbers, not offsets, so it wraps both at the ends of the
        // loop and at the ends of the pattern.
        if (quotient == 0)
            result = previous == first ? last : (previous == 0 ? steps - 1 : previous - 1);
        else if (quotient == 2)
            result = previous == last ? first : (previous >= steps - 1 ? 0 : previous + 1);

        if (last >= first)
        {
            if (result < first)
                result = first;
            else if (result > last)
                result = last;
        }
        else if (result > last && result < first)
        {
            result = (std::uint32_t(random()) & 0x80000000u) != 0 ? first : last;
        }
        return {result, previousPhase};
    }
    case stationary:
    {
        if (previous == noStep)
            return {first, 0};
        if (outside)
            return {last, 0};
        // Stays on the current step while it is playable, else falls back to the nearest playable
        // one before it. allowWrap plays no part here.
        for (int k = prevOffset; k >= loop.first; --k)
            if (loop.playable(k))
                return {at(k), 0};
        return {last, 0};
    }
    default:
        return {noStep, 0};
    }
}

int SeqStepCalculator::repeatsOf(int stepIndex) const noexcept
{
    return std::clamp(int(params->countRow()[stepIndex]) + params->countMod, 0, maxRepeats);
}

// The direction of travel reported with the event. Phase 0 ascends for alternate and pendulum and
// descends for their reverse forms; the random and stationary directions report forward.
bool SeqStepCalculator::isForward() const noexcept
{
    switch (params->direction)
    {
    case reverseDirection:
        return false;
    case alternate:
    case pendulum:
        return phase == 0;
    case reverseAlternate:
    case reversePendulum:
        return phase == 1;
    default:
        return true;
    }
}

void SeqStepCalculator::setSwingParameters() noexcept
{
    swing.setParameters(SwingTiming::periodOfBase(params->swingBase), params->swingAmount);
}

// Lays the step from this tick in whole ticks and saves the fraction for later steps, so the
// rounding does not add up to a drift. Steps of 10.5 ticks last 10, 11, 10, 11.
void SeqStepCalculator::startStep(std::int64_t tick) noexcept
{
    if (step == noStep)
        return;

    const double t = stepTicks(*params, step);
    double whole = 1.0;
    double fraction = 0.0;

    if (t > 1.0)
    {
        whole = std::floor(t);
        fraction = t - whole;
    }

    carry += fraction;
    if (carry >= carryThreshold)
    {
        // A carry just under 1.0 would go slightly negative here, so it is held at 0.
        carry = std::max(carry - 1.0, 0.0);
        whole += 1.0;
    }

    stepStart = tick;
    stepEnd = tick + static_cast<std::int64_t>(whole);
}

// The event gets swung times, while stepStart and stepEnd stay unswung, so the swing of one step
// does not shift the next. The end is known only after startStep(), which must therefore come
// before the second apply().
void SeqStepCalculator::queueCurrentStep(std::int64_t tick)
{
    const auto swungStart = swing.apply(tick);
    startStep(tick);
    const auto swungEnd = swing.apply(tick + stepEnd - stepStart);

    StepEvent event;
    event.time = swungStart;
    event.step = step;
    event.length = swungEnd - swungStart;
    event.patternIndex = patternIndex;
    event.forward = isForward();
    event.clipEnd = clipEnd;
    queue.push_back(event);
}

// Begins the next repeat or the next step. A count of 3 queues the step when it is chosen and
// again while repeatsLeft stands at 3 and 2; at 1 a new step is chosen.
void SeqStepCalculator::advance(std::int64_t tick)
{
    setSwingParameters();

    const int repeatsBefore = repeatsLeft--;

    if (step == noStep || repeatsBefore <= 1)
    {
        repeatsLeft = 0;
        // Probes without wrapping for a one-shot, so the walk stops at the end of a pass with the
        // last step still stored.
        const auto probe = nextStep(*params, step, phase, params->control != oneShot);

        if (probe.first == noStep || (params->control == oneStep && !oneStepAllowed))
        {
            state = stopped;
            return;
        }

        const auto chosen = nextStep(*params, step, phase, true);
        step = chosen.first;
        phase = chosen.second;
        // Cleared after the choice, since the probe and the choice both have to see it.
        forcedStep = noStep;
        if (step == noStep)
        {
            state = stopped;
            return;
        }
        repeatsLeft = repeatsOf(step);

        if (params->control == oneStep)
            oneStepAllowed = false;
    }

    queueCurrentStep(tick);
}

// Moves one repeat or step along while catching up, and returns true as long as the step reached
// has already ended by the tick.
bool SeqStepCalculator::walkOnce(std::int64_t tick)
{
    const auto probe = nextStep(*params, step, phase, params->control != oneShot);

    if (probe.first == noStep || (params->control == oneStep && !oneStepAllowed))
        return false;

    const int repeatsBefore = repeatsLeft--;

    if (repeatsBefore <= 1)
    {
        const auto chosen = nextStep(*params, step, phase, true);
        if (chosen.first == noStep)
            return false;
        step = chosen.first;
        phase = chosen.second;
        forcedStep = noStep;
        repeatsLeft = repeatsOf(step);
    }

    const auto previousEnd = stepEnd;

    // A step that begins exactly now is queued and ends the walk. Any other began in the past, so
    // below it is laid in time without an event.
    if (previousEnd == tick)
    {
        queueCurrentStep(tick);
        return false;
    }

    startStep(previousEnd);
    return stepEnd <= tick;
}

// Keeps the current step and moves its start by whole passes, then walks the remainder. The floor
// makes jumps backwards work too: from a start of 100 with a pass of 96, tick 50 gives 100 - 96 =
// 4.
void SeqStepCalculator::seek(std::int64_t tick)
{
    setSwingParameters();

    const double d = passLength(*params, step);
    std::int64_t m = stepStart;

    if (d > 0.0)
        m = static_cast<std::int64_t>(double(stepStart) + std::floor(double(tick - stepStart) / d) * d);

    // The current step begins on this very tick, so it has to sound.
    if (m == tick)
    {
        queueCurrentStep(m);
        return;
    }

    startStep(m);

    if (tick < stepEnd)
        return;

    while (walkOnce(tick))
    {
    }
}

// Derives the position from the clip's start alone, so the same tick gives the same place wherever
// playback came from, apart from random directions. From start 0 with a pass of 96, tick 250 skips
// to 192 and walks from there.
void SeqStepCalculator::seekInClip(std::int64_t tick)
{
    setSwingParameters();

    // Measured before the step is cleared, because the stationary direction measures its pass on
    // the current step.
    const double d = passLength(*params, step);
    phase = 0;
    repeatsLeft = 0;
    step = noStep;

    std::int64_t result = patternStart;
    if (d > 0.0)
        result = patternStart + static_cast<std::int64_t>(std::trunc(double(tick - patternStart) / d) * d);

    // With the end set here, the first walkOnce() starts its step at this point, or queues it if
    // this is the tick itself.
    stepStart = stepEnd = result;

    while (walkOnce(tick))
    {
    }
}

// Other controls than clip-following keep their step across a jump, except at tick 0, where the
// pattern begins anew. A stepEnd of 0 then lets process() advance on that same tick.
void SeqStepCalculator::resync(std::int64_t tick)
{
    if (params->control == clipFollowing)
        seekInClip(tick);
    else if (step == noStep)
        return;
    else if (tick != 0)
        seek(tick);
    else
    {
        step = noStep;
        carry = 0.0;
        stepEnd = 0;
        phase = 0;
        lastTick = 0;
    }
}

void SeqStepCalculator::start(std::int64_t tick, bool resetPosition, bool setStepStart) noexcept
{
    state = running;
    // An end at the present tick makes process() advance at once, and the equal lastTick keeps the
    // start from looking like a jump.
    stepEnd = lastTick = tick;

    if (setStepStart)
        stepStart = tick;

    // Without the reset the walk goes on after the step where it stopped, which is how resume
    // works.
    if (resetPosition)
    {
        step = noStep;
        phase = 0;
        carry = 0.0;
    }
}

// To be called on successive ticks: a gap in the ticks beyond the tolerance is taken for a jump of
// the transport.
void SeqStepCalculator::process(std::int64_t tick, Parameters& p, dataflow::CallState* callState)
{
    if (patternIndex == -1)
        return;

    params = &p;
    // Whether the tick lies on the quantize grid matters only where triggers
    // wait, or where the gate or the free run would change the state: only
    // there is the quantize asked for.
    auto onGrid = [&]
    {
        p.complete();
        return metre::isOnGrid(tick, p.quantize, p.signature);
    };
    const int control = p.control;

    if (control == clipFollowing)
    {
        // The position is cleared here so that the test for a missing step below sends the walk to
        // the seek within the clip.
        if (patternChanged)
        {
            step = noStep;
            phase = 0;
            carry = 0.0;
            state = running;
            stepEnd = lastTick = tick;
        }
        pendingTriggers = 0;
    }

    bool runAnyway = false;

    switch (control)
    {
    case restart:
    case oneShot:
        // The cheap test stands first, because onGrid() completes the parameters. Triggers off the
        // grid stay waiting until a tick lies on it.
        if (pendingTriggers > 0 && onGrid())
        {
            start(tick, true, false);
            pendingTriggers = 0;
        }
        break;
    case gate:
        // Start and release both wait for the grid. A trigger whose gate has closed again by then
        // is used up without a start.
        if ((pendingTriggers != 0 || (!gateHeld && isRunning())) && onGrid())
        {
            if (pendingTriggers > 0 && gateHeld)
            {
                if (!isRunning())
                    start(tick, !p.resume, true);
            }
            else if (!gateHeld && isRunning())
            {
                state = stopped;
            }
            pendingTriggers = 0;
        }
        break;
    case toggle:
        if (pendingTriggers != 0 && onGrid())
        {
            const int n = pendingTriggers;
            // An odd number of triggers flips the state. An even number while running amounts to
            // off and on again, so it starts anew; while stopped it changes nothing.
            if (n % 2 != 0)
            {
                if (isRunning())
                    state = stopped;
                else
                    start(tick, !p.resume, true);
            }
            else if (n > 0 && isRunning())
            {
                start(tick, !p.resume, true);
            }
            pendingTriggers = 0;
        }
        break;
    case oneStep:
        // Withdrawn on each tick, so a permission does not outlast the tick of its trigger.
        oneStepAllowed = false;
        if (pendingTriggers > 0 && onGrid())
        {
            oneStepAllowed = true;
            if (!isRunning())
            {
                state = running;
                stepStart = stepEnd = lastTick = tick;
            }
            pendingTriggers = 0;
        }
        runAnyway = true;
        break;
    case freeRunning:
        // Starts on the grid without a trigger; while it runs, triggers are used up without
        // effect.
        if ((pendingTriggers != 0 || !isRunning()) && onGrid())
        {
            if (!isRunning())
                start(tick, true, false);
            pendingTriggers = 0;
        }
        runAnyway = true;
        break;
    default:
        break;
    }

    if (isRunning() || runAnyway)
    {
        patternChanged = false;

        // The parameters are completed before the rows are read. After a resync that queued a
        // step, stepEnd lies past the tick, so the step is not advanced a second time below.
        if ((control == clipFollowing && step == noStep) || std::abs(lastTick - tick) > jumpTolerance)
        {
            p.complete();
            resync(tick);
        }

        if (tick >= stepEnd)
        {
            p.complete();
            advance(tick);
        }
    }

    // Kept up while stopped as well, so the pause is not mistaken for a jump.
    lastTick = tick;
    // Runs in the stopped state too, so a step that swing has delayed still sounds after the stop.
    dispatchDue(tick, callState);
}

// Sends the event due on this tick and closes the gaps in place. Later events keep their order,
// earlier ones are dropped, and of several for the same tick the last queued is sent.
void SeqStepCalculator::dispatchDue(std::int64_t tick, dataflow::CallState* callState)
{
    bool due = false;
    StepEvent now;
    std::size_t kept = 0;

    for (std::size_t i = 0; i < queue.size(); ++i)
    {
        const auto& event = queue[i];

        if (event.time > tick)
        {
            if (kept != i)
                queue[kept] = event;
            ++kept;
        }
        else if (event.time == tick)
        {
            now = event;
            due = true;
        }
    }

    queue.resize(kept);

    // Called once the queue is settled, with a copy of the event, so the listener does not depend
    // on queue entries.
    if (due && listener != nullptr)
        listener->stepTriggered(tick, now, callState);
}
