/*
 * Keeps the notes a step sequencer has sounding and sends their note-offs on time. startNote adds
 * an entry with a tick count, onTick counts it down and ends it, and notes given up outside a tick
 * go through the release set to the next one. The recording inlets move a write index that
 * outlasts pattern changes, so it is checked against the pattern at hand when used. In a tick the
 * order is fixed: queued note-offs, expired notes, new steps, then legato notes that no step has
 * tied.
 */
#include "sequencers/NoteStepSequencerOperator.h"

#include "foundation/queues/InnerEventQueue.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "sequencers/InletTable.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/Object.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <cmath>

NoteStepSequencerOperator::NoteStepSequencerOperator(int id, int serial, operators::TypeId type,
                                                     Operator* parent, const CommonOpObjs& common,
                                                     const Services& services)
    : StepSequencerOperator(id, serial, type, parent, common, services)
{
    // Room for the full list is taken here; appendPending stays within it, so its push_back does
    // not allocate during a tick.
    pending.reserve(maxPendingNotes);
    noteOut = createOutlet(noteOutletKey);
    notePreviewAttr = addPersistable("notePreview", std::make_unique<AttrBool>(false));
    notePreviewAttr->addNotifier(std::make_unique<SyncNotifier>());

    auto& pins = optionalPins();
    pins.addCategory("Write Index", false).addPin(writeIndexInlet, true, "record write index", Pins::data, 0);
    addIntegerInlet(writeIndexInlet, "record write index");
    pins.addCategory("Skip Step", false).addPin(skipStepInlet, true, "skip record step", Pins::data, 0);
    pins.addCategory("MIDI Input", false).addPin(recordInlet, true, "record MIDI input", Pins::midi, 0);

    appendInlets({writeIndexInlet, skipStepInlet, recordInlet});
    appendOutlets({noteOutletKey});
}

// The gate shortens a step but does not stretch it: 240 ticks at 50 percent give 120, and at 150
// percent still 240. A clip that ends 100 ticks from now cuts either to 100.
std::int32_t NoteStepSequencerOperator::noteLength(std::int64_t tick, const StepEvent& event,
                                                   double gatePercent) noexcept
{
    const double share = std::min(gatePercent / 100.0, 1.0);
    std::int64_t length = static_cast<std::int64_t>(double(event.length) * share);
    if (event.clipEnd)
        length = std::min(length, *event.clipEnd - tick);
    // A gate of zero or below would give no length at all; the lower bound of 1 lets the countdown
    // in onTick end the note normally.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 1, INT32_MAX));
}

int NoteStepSequencerOperator::recordStep(const Pattern& pattern) noexcept
{
    // The index can lie outside because the inlet stores it unchecked, or because the pattern has
    // become shorter or another one is now resolved.
    if (writeIndex < 0 || writeIndex >= pattern.steps()->getValue())
        writeIndex = 0;
    return writeIndex;
}

void NoteStepSequencerOperator::advanceWriteIndex(const Pattern& pattern) noexcept
{
    ++writeIndex;
    // With 16 steps, index 15 goes to 0. A negative index is only incremented here and is left for
    // recordStep to put right.
    if (writeIndex >= pattern.steps()->getValue())
        writeIndex = 0;
}

int NoteStepSequencerOperator::findPending(int note, int channel) const noexcept
{
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i].note == note && pending[i].channel == channel)
            return (int)i;
    return -1;
}

void NoteStepSequencerOperator::removePending(int position) noexcept
{
    pending.erase(pending.begin() + position);
}

void NoteStepSequencerOperator::appendPending(const SoundingNote& entry, dataflow::CallState& state)
{
    // The note-off must leave before the entry is erased, since the entry holds the only record
    // here of the note and its channel.
    if ((int)pending.size() >= maxPendingNotes)
    {
        sendNoteOff(pending.front().note, pending.front().channel, state);
        removePending(0);
    }
    pending.push_back(entry);
}

// For callers without a call state, which cannot send: the notes wait in the release set until
// flushReleaseSet runs in the next onTick.
void NoteStepSequencerOperator::moveAllToReleaseSet() noexcept
{
    for (const auto& entry : pending)
        releaseSet.noteOn(entry.note, entry.channel);
    pending.clear();
}

void NoteStepSequencerOperator::sendNoteOn(int note, int velocity, int channel, dataflow::CallState& state)
{
    noteOut->send(getFactory()->makeNoteOn(note, velocity, channel, false), state);
}

void NoteStepSequencerOperator::sendNoteOff(int note, int channel, dataflow::CallState& state)
{
    noteOut->send(getFactory()->makeNoteOff(note, 0, channel, false), state);
}

// Either ties the note to a sounding legato entry, which sends nothing, or sends a note-on, after
// a note-off if the same note still sounds on that channel. The note and channel must fit a byte,
// as they are stored in one.
void NoteStepSequencerOperator::startNote(int note, int velocity, int channel, std::int32_t length,
                                          bool legato, dataflow::CallState& state, bool tieLegato)
{
    const int found = findPending(note, channel);

    if (found >= 0)
    {
        auto& entry = pending[(size_t)found];
        if (entry.legato && tieLegato)
        {
            // The tied note keeps its first velocity; only its length and whether it may be tied
            // again come from the new step.
            entry.legato = legato;
            entry.ticksLeft = length;
            return;
        }

        // Ending the old note first keeps one entry, and so one note-off, for each note-on of this
        // pitch and channel.
        sendNoteOff(note, channel, state);
        removePending(found);
    }

    SoundingNote entry;
    entry.note = (std::uint8_t)note;
    entry.channel = (std::uint8_t)channel;
    entry.legato = legato;
    entry.ticksLeft = length;
    // The oldest note ends before the new one starts when every place is taken.
    appendPending(entry, state);
    sendNoteOn(note, velocity, channel, state);
}

void NoteStepSequencerOperator::releaseNotes()
{
    moveAllToReleaseSet();
    heldCount = 0;
}

void NoteStepSequencerOperator::flushReleaseSet(dataflow::CallState& state)
{
    // Clearing the whole table every tick would cost more than all the rest of it.
    if (releaseSet.isEmpty())
        return;

    releaseSet.releaseAll([this, &state](int note, int channel) { sendNoteOff(note, channel, state); });
    releaseSet.clear();
}

void NoteStepSequencerOperator::onTick(dataflow::CallState& state)
{
    // The enabled check comes before the flush, so notes it may release end in this same tick. The
    // flush comes before the early return, so queued note-offs go out even when the sequencer is
    // disabled.
    const bool enabledNow = checkEnabled();
    flushReleaseSet(state);

    if (!enabledNow)
        return;

    // The index advances only when the entry stays, because erasing moves the next one into its
    // place. An entry with 1 tick left drops to 0 and ends in this tick; one with 2 stays for
    // another.
    for (size_t i = 0; i < pending.size();)
    {
        auto& entry = pending[i];
        if (entry.ticksLeft > 0)
        {
            --entry.ticksLeft;
            if (entry.ticksLeft > 0)
            {
                ++i;
                continue;
            }
        }

        // An expired legato note is kept through commonTick, so that a step starting the same note
        // there can still tie to it.
        if (entry.legato)
        {
            ++i;
            continue;
        }

        sendNoteOff(entry.note, entry.channel, state);
        removePending((int)i);
    }

    commonTick(state);

    // Legato notes still at 0 were not tied. Ending them only now puts their note-off after the
    // note-on of a new step, and that overlap is what makes the transition legato. Tied entries
    // have a fresh length of at least 1 and stay.
    for (size_t i = 0; i < pending.size();)
    {
        const auto& entry = pending[i];
        if (entry.ticksLeft <= 0 && entry.legato)
        {
            sendNoteOff(entry.note, entry.channel, state);
            removePending((int)i);
        }
        else
        {
            ++i;
        }
    }
}

void NoteStepSequencerOperator::preview(int note, dataflow::CallState& state)
{
    // The note number comes straight from an event, and startNote would cut a value outside this
    // range down to a byte.
    if (note < 0 || note > 127)
        return;

    // Previews arrive before the tick counts the pending notes down, so one
    // tick more makes the preview sound for its whole quarter note.
    const int channel = std::clamp(getChannel(), 1, 16);
    // Tying is off, so a preview is heard as a new note-on even while a legato entry of the same
    // note sounds.
    startNote(note, previewVelocity, channel, previewTicks + 1, false, state, false);
}

void NoteStepSequencerOperator::handleInnerEvent(const InnerEvent& event, dataflow::CallState& state)
{
    // For a preview, the event's flag carries the note number.
    if (event.subCommand == previewCommand)
        preview(event.flag, state);
    else
        handleCommonInnerEvent(event);
}

bool NoteStepSequencerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    switch (inlet)
    {
    case writeIndexInlet:
        // Stored as it comes, since there may be no pattern to check it against; recordStep sets
        // it back to 0 if it is out of range.
        writeIndex = sequencers::inletInt(value);
        return true;
    case skipStepInlet:
        // Without a pattern there is no step count to wrap at, so the message is dropped but still
        // counts as handled.
        if (auto* pattern = getResolver().resolve())
            advanceWriteIndex(*pattern);
        return true;
    case recordInlet:
        if (auto* pattern = getResolver().resolve())
            recordInput(*pattern, value);
        return true;
    default:
        return StepSequencerOperator::doReceive(inlet, value, state);
    }
}
