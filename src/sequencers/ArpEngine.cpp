/*
 * Runs the arpeggiator one tick at a time. Keys edit the held list, while each tick ends expired
 * notes, picks a step when the countdown runs out, and plays the step due at that moment. Picking
 * and playing are separate because swing can move a step's start later than the tick that chose
 * it. The step's source then moves a cursor through the held notes, and the listener receives the
 * resulting notes. Position, direction and the held list are shared by the key methods and the
 * playing side, so an edit to the list must also adjust the cursor.
 */
#include "sequencers/ArpEngine.h"

#include "sequencers/ArpSettings.h"
#include "timing/steps/StepDurations.h"
#include "timing/steps/SwingTiming.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace arp
{

namespace
{
// Sources 3 to 5 move the cursor one to three notes onwards and 6 to 8 one to three notes back,
// which is why the named values leave gaps.
enum Source
{
    firstNote = 0,
    lastNote = 1,
    sameNote = 2,
    nextNote = 3,
    prevNote = 6,
    randomNote = 9,
};

int truncated(double value) noexcept
{
    // Converting a double outside the int range is undefined, so such values are pinned first. The
    // negated test also catches NaN, which comes out as -2147483647.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return value > 0 ? 2147483647 : -2147483647;
    return (int)value;
}
} // namespace

Engine::Engine(std::mt19937& r, Settings& s, const SwingTiming& sw, Listener& l)
    : random(r), settings(s), swing(sw), listener(l)
{
    // The size checks in schedule and playStep keep both lists within these reserves, so adding an
    // entry does not reallocate.
    scheduled.reserve(maxScheduled);
    sounding.reserve(maxSounding);
}

//==============================================================================
void Engine::restart() noexcept
{
    // A countdown of 0 with no current step makes the next tick choose a starting step. Held and
    // sounding notes are left alone.
    tickCounter = 0;
    carry = 0;
    countdown = 0;
    step = none;
    shownStep = none;
    state = idle;
    // A step swung past the restart would otherwise fire at its old count in the new run.
    scheduled.clear();
}

bool Engine::movingUp() const noexcept
{
    // Direction 0 means the mode's own way, so in the down modes it is 1 that climbs the list.
    return isUpMode(arpMode) ? direction == 0 : direction == 1;
}

void Engine::removeAt(int index) noexcept
{
    std::copy(held + index + 1, held + heldCount, held + index);
    --heldCount;

    if (position == none)
        return;

    // Keeps the cursor on its note, or just before the gap when that note itself goes. With 60,
    // 64, 67 held and the cursor on 64 moving up, removing 64 leaves it on 60, so the next move
    // reaches 67. Moving down needs no change, as the next move already goes to the note below.
    if (index < position)
        --position;
    else if (index == position && movingUp())
        position = index - 1 < 0 ? none : index - 1;
}

void Engine::addNote(int note, int velocity)
{
    // Notes still sounding after the last key went up let a new key join the current run unless
    // retrigger is set.
    if ((heldCount == 0 && sounding.empty()) || settings.retrigger)
        restart();

    // A repeated note replaces its old entry, so each note is held once, with its latest velocity.
    for (int i = 0; i < heldCount; ++i)
        if (held[i].note == note)
        {
            removeAt(i);
            break;
        }

    HeldNote entry;
    entry.note = (std::int8_t)note;
    entry.velocity = (std::int8_t)velocity;

    // Sort mode 1 keeps the order of the key presses; other modes keep the list ascending by
    // pitch.
    if (sortMode == 1)
    {
        held[heldCount] = entry;
    }
    else
    {
        int at = 0;
        while (at < heldCount && held[at].note <= note)
            ++at;
        std::copy_backward(held + at, held + heldCount, held + heldCount + 1);
        held[at] = entry;
        // An insertion at or below the cursor pushes its note up: adding 64 to 60, 67 with the
        // cursor on 67 moves it from 1 to 2.
        if (position != none && at <= position)
            ++position;
    }

    ++heldCount;
}

void Engine::removeNote(int note)
{
    if (heldCount > 0)
    {
        int index = 0;
        while (index < heldCount && held[index].note != note)
            ++index;
        if (index == heldCount)
            return;
        removeAt(index);
    }

    if (heldCount == 0 && settings.release == 0)
    {
        // Marks the notes as expired; the next tick sends their note-offs. With a release setting
        // other than 0 they run out their gates.
        for (auto& n : sounding)
            n.remaining = 0;
        countdown = 0;
    }
}

void Engine::setArpMode(int mode) noexcept
{
    if (mode != arpMode)
    {
        arpMode = mode;
        position = none;
    }
}

void Engine::setSortMode(int mode) noexcept
{
    if (mode != sortMode)
    {
        sortMode = mode;
        position = none;
        // The list was ordered under the old mode, so it is emptied rather than mixed with entries
        // placed by the new one.
        heldCount = 0;
    }
}

void Engine::allNotesOff() noexcept
{
    position = none;
    heldCount = 0;
    for (auto& n : sounding)
        n.remaining = 0;
    countdown = 0;
}

//==============================================================================
bool Engine::isStepPlayable(int s)
{
    const int begin = settings.begin;
    const int end = settings.end;
    if (s < 0 || s >= settings.numSteps)
        return false;

    // A region whose begin lies after its end wraps round: of 16 steps, begin 12 and end 3 cover
    // 12 to 15 and 0 to 3.
    const bool inRegion = begin <= end ? (s >= begin && s <= end) : (s >= begin || s <= end);
    return inRegion && (int)settings.countRow()[s] + settings.countModulation > 0;
}

int Engine::firstPlayableStep(int upTo)
{
    const int last = std::min(upTo, settings.numSteps - 1);
    for (int s = 0; s <= last; ++s)
        if (isStepPlayable(s))
            return s;
    return none;
}

// Searches to the last step, then from 0 up to the starting point. With a region of 4 to 7, a
// search from 8 finds nothing ahead and comes back to 4.
int Engine::findPlayableFrom(int from)
{
    for (int s = std::max(from, 0); s < settings.numSteps; ++s)
        if (isStepPlayable(s))
            return s;
    return firstPlayableStep(from);
}

// Expired notes end before new ones start, so a pitch repeated on this tick gets its note-off
// first. A step is chosen before dispatch because, without a swing delay, it is due on the same
// tick.
void Engine::tick(dataflow::CallState& cs)
{
    for (auto& n : sounding)
        if (n.remaining > 0)
            --n.remaining;

    size_t kept = 0;
    for (size_t i = 0; i < sounding.size(); ++i)
    {
        const auto n = sounding[i];
        if (n.remaining <= 0)
            listener.noteOff(n.note, n.channel, cs);
        else
            sounding[kept++] = n;
    }
    sounding.resize(kept);

    if (countdown > 0)
        --countdown;
    if (countdown == 0)
        chooseStep();

    dispatch(cs);
    ++tickCounter;
}

void Engine::chooseStep()
{
    if (heldCount == 0 || state == stopped)
    {
        step = none;
        shownStep = none;
        // A negative countdown keeps tick from choosing again; restart sets it back to 0.
        countdown = -1;
        return;
    }

    int chosen = none;
    if (step == none)
    {
        const int pending = pendingStep;
        pendingStep = none;
        // The start looks forward from begin as the advance does, so that a
        // begin step of count 0 does not stop a region that has playable steps.
        chosen = pending != none && isStepPlayable(pending) ? pending : findPlayableFrom(settings.begin);
    }
    else
    {
        // A count of 3 plays once when chosen and twice here, as repeatsLeft falls to 2 and 1; at
        // 0 the sequence moves on.
        if (--repeatsLeft >= 1)
        {
            schedule(step);
            return;
        }

        int candidate = step + 1;
        if (pendingStep != none)
        {
            candidate = pendingStep;
            pendingStep = none;
        }
        if (candidate >= settings.numSteps)
            candidate = 0;
        chosen = isStepPlayable(candidate) ? candidate : findPlayableFrom(candidate);
    }

    if (chosen == none)
    {
        // With no playable step the engine stays stopped until restart makes it idle again.
        state = stopped;
        step = none;
        shownStep = none;
        return;
    }

    state = running;
    step = chosen;
    repeatsLeft = std::max(0, (int)settings.countRow()[chosen] + settings.countModulation);
    schedule(chosen);
}

// Works out how long the chosen step lasts in whole ticks and queues its swung start. The
// countdown follows the unswung grid; swing shifts only the queued start and length, so it does
// not build up from step to step.
void Engine::schedule(int chosen)
{
    const auto start = swing.apply(tickCounter);
    const double base =
        durationStepTicks((int)settings.duration, settings.multiply, settings.divide, settings.speed);
    const double t = scaledStepTicks(base, settings.multiplyRow()[chosen], settings.divideRow()[chosen],
                                     settings.speedRow()[chosen]);

    double whole = 1;
    double fraction = 0;
    if (t > 1)
    {
        whole = std::floor(t);
        fraction = t - whole;
    }
    // The lost fraction is carried on: steps of 2.5 ticks last 2, then 3. The threshold just below
    // 1 lets three thirds count as a full tick despite rounding.
    fraction += carry;
    if (fraction >= 0.99999)
    {
        carry = std::max(fraction - 1.0, 0.0);
        whole += 1;
    }
    else
    {
        carry = fraction;
    }

    countdown = (std::int32_t)whole;
    const auto end = swing.apply(tickCounter + (std::int64_t)whole);

    if ((int)scheduled.size() < maxScheduled)
        scheduled.push_back({start, chosen, end - start});
}

void Engine::dispatch(dataflow::CallState& cs)
{
    const ScheduledStep* due = nullptr;
    ScheduledStep dueCopy;
    size_t kept = 0;

    for (size_t i = 0; i < scheduled.size(); ++i)
    {
        const auto entry = scheduled[i];
        // Later steps are kept in order and overdue ones dropped. If several fall on this tick,
        // the last queued one plays.
        if (entry.time > tickCounter)
        {
            scheduled[kept++] = entry;
            continue;
        }
        if (entry.time == tickCounter)
        {
            dueCopy = entry;
            due = &dueCopy;
        }
    }
    scheduled.resize(kept);

    if (due != nullptr)
    {
        playStep(due->step, due->length, cs);
        shownStepStart = tickCounter;
        shownStepLength = due->length;
    }
}

//==============================================================================
void Engine::move(int mode)
{
    const int last = heldCount - 1;

    // The first move only places the cursor at the mode's starting end and does not step past it.
    if (position == none)
    {
        position = isUpMode(mode) ? 0 : last;
        return;
    }

    switch (mode)
    {
    case 0: // Up
        position = position + 1 > last ? 0 : position + 1;
        break;
    case 3: // Down
        position = position - 1 < 0 ? last : position - 1;
        break;
    // A pendulum plays its end notes once per turn: three notes give 0, 1, 2, 1, 0. It needs two
    // notes to turn between, and chooseNote handles a single note itself.
    case 1: // Up Pendulum
        if (direction == 0)
        {
            if (position != last)
                ++position;
            else
                direction = 1, --position;
        }
        else
        {
            if (position != 0)
                --position;
            else
                direction = 0, ++position;
        }
        break;
    case 4: // Down Pendulum
        if (direction == 0)
        {
            if (position != 0)
                --position;
            else
                direction = 1, ++position;
        }
        else
        {
            if (position != last)
                ++position;
            else
                direction = 0, --position;
        }
        break;
    // The alternate modes stay on an end note while the direction flips, so it sounds twice: 0, 1,
    // 2, 2, 1, 0, 0.
    case 2: // Up Alternate
        if (direction == 0)
        {
            if (position != last)
                ++position;
            else
                direction = 1;
        }
        else
        {
            if (position != 0)
                --position;
            else
                direction = 0;
        }
        break;
    case 5: // Down Alternate
        if (direction == 0)
        {
            if (position != 0)
                --position;
            else
                direction = 1;
        }
        else
        {
            if (position != last)
                ++position;
            else
                direction = 0;
        }
        break;
    default:
        break;
    }
}

void Engine::chooseNote(int source)
{
    const int n = heldCount;
    const int last = n - 1;
    const bool up = isUpMode(arpMode);

    // A cursor left past the end by released notes starts again in the mode's own direction.
    if (position != none && position >= n)
        direction = 0;

    if (n == 1)
    {
        position = 0;
        direction = 0;
    }
    else if (source == firstNote)
    {
        direction = 0;
        position = up ? 0 : last;
    }
    else if (source == lastNote)
    {
        direction = 0;
        position = up ? last : 0;
    }
    else if (source == sameNote)
    {
        if (position == none)
            position = up ? 0 : last;
    }
    else if (source >= nextNote && source < prevNote)
    {
        for (int i = nextNote; i <= source; ++i)
            move(arpMode);
    }
    else if (source >= prevNote && source < randomNote)
    {
        // Pairs each up mode with its down mode: 0 with 3, 1 with 4, 2 with 5. The partner reads
        // the same direction flag the opposite way, which makes the cursor go back.
        const int partner = (arpMode + 3) % 6;
        for (int i = prevNote; i <= source; ++i)
            move(partner);
    }
    else
    {
        position = juce::Random::getSystemRandom().nextInt(n);
    }

    // After a release the position may lie beyond the list; the last held note stands in for it.
    if (position >= n)
        position = last;
    else if (position < 0)
        position = 0;
}

void Engine::playStep(int s, std::int64_t length, dataflow::CallState& cs)
{
    if (heldCount == 0)
        return;
    shownStep = s;

    const int source = std::clamp((int)settings.sourceNoteRow()[s] + settings.sourceNoteModulation, 0, 9);
    // The cursor moves before the probability and trigger tests, so a silent step still uses up
    // its note.
    chooseNote(source);

    const double p0 = (double)settings.probabilityRow()[s] + settings.probabilityModulation;
    // The draw r lies from 0 up to but not including 1, so 100 percent always plays and 0 never
    // does.
    const double p = p0 < 0 ? 0.0 : p0 > 100 ? 1.0 : p0 / 100.0;
    const double r = double(std::uint32_t(random())) / 4294967296.0;
    const bool played = p > r;

    listener.stepStarted(s, played, cs);
    if (!played)
        return;

    const bool bit = Settings::bitAt(settings.triggerRow(), s);
    // Mode 0 plays steps whose trigger bit is set, 1 plays regardless of it, 2 plays none and 3
    // plays those whose bit is clear.
    switch (settings.triggerMode)
    {
    case 0:
        if (!bit)
            return;
        break;
    case 1:
        break;
    case 2:
        return;
    case 3:
        if (bit)
            return;
        break;
    default:
        return;
    }

    const auto& chosen = held[position];
    const int pitchOffset =
        std::clamp((int)settings.pitchRow()[s], settings.octaveRangeLow, settings.octaveRangeHigh);
    // The range limits only the step's pitch, before octave and transpose: pitch 14 in a range of
    // -12 to 12 counts as 12, so note 60 with octave 1 and no transpose gives 84.
    const int value =
        truncated(pitchOffset + chosen.note + 12.0 * settings.octaveRow()[s] + settings.transpose);
    const int note = listener.createNote(value);
    if (note < 0 || note > 127)
        return;

    const double baseVelocity =
        Settings::bitAt(settings.velocityOverrideRow(), s) ? settings.velocityRow()[s] : chosen.velocity;
    // The floor is 1 because a MIDI note-on with velocity 0 means note-off.
    const int velocity = std::clamp(
        truncated(baseVelocity + settings.velocityModulation + settings.velocityModRow()[s]), 1, 127);

    // With every slot taken the oldest note ends first, so no note-on goes out without its note-off.
    if ((int)sounding.size() >= maxSounding)
    {
        const auto oldest = sounding.front();
        sounding.erase(sounding.begin());
        listener.noteOff(oldest.note, oldest.channel, cs);
    }

    const int channel = settings.channel;
    listener.noteOn(note, velocity, channel, cs);

    const double gate = std::clamp((double)settings.gateRow()[s] + settings.gateModulation, 0.0, 100.0);
    SoundingNote entry;
    entry.note = (std::uint8_t)note;
    // The channel is stored with the note, so its note-off goes to the same one even if the
    // setting changes meanwhile.
    entry.channel = (std::uint8_t)channel;
    // A length of 24 ticks at gate 50 gives 12; even gate 0 lasts until the next tick.
    entry.remaining = std::max<std::int64_t>(1, (std::int64_t)((double)length * gate * 0.01));
    sounding.push_back(entry);
}

} // namespace arp
