#pragma once

#include "patch/cables/CableId.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/Operator.h"
#include "timing/midi/HeldNotes.h"
#include "values/heap/MidiObjects.h"

#include <atomic>
#include <memory>

namespace vm
{
class ObjectFactory;
}

/**
    The runtime record of one cable: its id, the two operators it joins, the
    notes it holds (MIDI cables only) and whether the audio thread has let go
    of it.

    Made and freed on the message thread by ConnectionSet; the audio thread
    delivers through it, counts notes in its tracker and marks it finished.
*/
class Connection
{
public:
    /** A MIDI cable (kind 1) gets a note tracker; others get none. */
    Connection(const patch::CableId& cable, Operator* source, Operator* destination);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /** Counts coupled note-ons and note-offs, then hands the value to the
        destination's inlet. Audio thread. Returns what the receive returned. */
    bool deliver(const vm::Object* value, dataflow::CallState& state)
    {
        if (tracker != nullptr)
            trackNote(tracker->notes, value);

        return destination->receive(cable.getInlet(), value, state);
    }

    /** Counts a coupled note-on or note-off in the tracker; other values leave it as it is. */
    static void trackNote(HeldNotes& notes, const vm::Object* value) noexcept
    {
        if (value == nullptr)
            return;

        const auto tag = value->getTag();
        if (tag != vm::tagNoteOn && tag != vm::tagNoteOff)
            return;

        const auto* note = static_cast<const vm::NoteObj*>(value);
        if (note->isUncoupled())
            return;

        if (tag == vm::tagNoteOn)
            notes.noteOn(note->getKey(), note->getChannel());
        else
            notes.noteOff(note->getKey(), note->getChannel());
    }

    /**
        Sends a velocity-0 note-off to the destination for every note still
        held, channel 1 to 16 and key 0 to 127 in order, once per count. Audio
        thread; note-offs come from the factory's pool (rt::AllocError when full:
        the notes not yet sent stay counted).
    */
    void flushHeldNotes(dataflow::CallState& state, vm::ObjectFactory& factory);

    /** Forgets every held note without sending anything. */
    void clearHeldNotes() noexcept;

    /** Audio thread: the record is no longer referenced (with a full fence). */
    void markFinished() noexcept;
    bool isFinished() const noexcept;

    patch::CableId getCable() const noexcept { return cable; }
    Operator* getSource() const noexcept { return source; }
    Operator* getDestination() const noexcept { return destination; }
    HeldNotes* getHeldNotes() const noexcept { return tracker != nullptr ? &tracker->notes : nullptr; }

    /** Message thread, while the audio thread does not run this record's
        snapshot: operators re-created by undo get their new addresses. The
        source's outlet takes the new destination when the next snapshot's
        connections are installed on it. */
    void setOperators(Operator* newSource, Operator* newDestination) noexcept;

private:
    // Starts a cache line, so that the tracker's totals and each channel's counters fill one each.
    struct alignas(64) Tracker
    {
        HeldNotes notes;
    };

    const patch::CableId cable;
    Operator* source;
    Operator* destination;
    std::atomic<bool> finished{false};
    std::unique_ptr<Tracker> tracker;
};
