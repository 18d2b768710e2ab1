/*
 * Keeps values and notes between messages, so that a later message decides what is sent. The two
 * latches store at inlet 0 and send on whatever arrives at inlet 1, one reading its argument again
 * each time, the other emptying a held value. The two note operators take MIDI at inlet 0, swallow
 * incoming note-offs and send their own, and end what still sounds on inlet 1. Their note lists
 * record which note-offs are still owed.
 */
#include "operators/flow/StateOperators.h"

#include "patch/dataflow/DataflowErrors.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectFactory.h"

namespace operators
{

namespace
{
constexpr int writeInlet = 0;
constexpr int readInlet = 1;

// The argument shares key 0 with the write inlet, so setValue and getValue use the inlet index. A
// null callback leaves the value in the arguments alone; HoldLatchOperator passes itself to hear
// of each change.
void addWriteAndRead(Operator& op, dataflow::Arguments::ArgCallback* callback)
{
    op.getInlets()->addPin(writeInlet, "write", Pins::data, false);
    op.getInlets()->addPin(readInlet, "read", Pins::data, true);
    op.getOutlets()->addPin(0, {}, Pins::data, false);
    op.getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    op.getArguments().addArgument(writeInlet, "write", {}, true, {}, callback);
}

// The tag is checked before the cast. Null or another tag gives null, which lets callers fall
// through to their plain send.
const vm::NoteObj* asNote(const vm::Object* value, vm::Tag tag) noexcept
{
    return value != nullptr && value->getTag() == tag ? static_cast<const vm::NoteObj*>(value) : nullptr;
}
} // namespace

//==============================================================================
LatchOperator::LatchOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    addWriteAndRead(*this, nullptr);
    outlet = createOutlet(0);
}

bool LatchOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == writeInlet)
    {
        getArguments().setValue(writeInlet, value);
        return true;
    }

    const auto* stored = getArguments().getValue(writeInlet);
    // Null means no value at all is stored, which is an error here, while HoldLatchOperator takes
    // an empty hold as normal. A successful read leaves the value in place for the next one.
    if (stored == nullptr)
    {
        raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
        return false;
    }
    return outlet->sendLast(stored, state);
}

//==============================================================================
HoldLatchOperator::HoldLatchOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    addWriteAndRead(*this, this);
    outlet = createOutlet(0);
}

// Reached through setValue in doReceive, this is the only place that fills the held value.
void HoldLatchOperator::argumentChanged(int, const vm::Object* value)
{
    getHeldValue().set(value);
}

bool HoldLatchOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == writeInlet)
    {
        getArguments().setValue(writeInlet, value);
        return true;
    }

    // Empty after a read with no write since: the read succeeds but sends nothing.
    const auto* held = getHeldValue().getObject();
    if (held == nullptr)
        return true;

    // Sent unpinned: the value is on its way, and a collection never runs inside a dispatch.
    getHeldValue().set(nullptr);
    // The hold is already empty at this point, so a write that this send leads back to is kept,
    // and a read sends nothing twice.
    return outlet->sendLast(held, state);
}

//==============================================================================
HoldOperator::HoldOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(11);
    getInlets()->addPin(0, {}, Pins::midi, false);
    getInlets()->addPin(1, "release", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
}

// Forgets the notes without sending note-offs for them.
void HoldOperator::resetRunState()
{
    keysDown.clear();
    sounding.clear();
}

bool HoldOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == 1)
    {
        releaseSounding(state);
        return true;
    }

    if (const auto* on = asNote(value, vm::tagNoteOn))
    {
        // Tested before the new key is added, or it would never be empty. Key 60 pressed and let
        // go, then 64: 60 ends before 64 starts. With 60 still down, 64 joins it.
        if (keysDown.isEmpty())
            releaseSounding(state);
        keysDown.noteOn(on->getKey(), on->getChannel());
        sounding.noteOn(on->getKey(), on->getChannel());
        return outlet->send(vm::withUncoupled(value, false, *getFactory()), state);
    }

    if (const auto* off = asNote(value, vm::tagNoteOff))
    {
        // Only the key is marked as up; the note stays in the sounding list, which later supplies
        // its note-off.
        keysDown.noteOff(off->getKey(), off->getChannel());
        return true;
    }

    return outlet->send(value, state);
}

// The keys that are down are left alone, so after a release with a key still held, the next
// note-on does not count as a new start.
void HoldOperator::releaseSounding(dataflow::CallState& state)
{
    auto& factory = *getFactory();
    sounding.releaseAll([&](int key, int channel)
                        { outlet->send(factory.makeNoteOff(key, 0, channel, false), state); });
}

//==============================================================================
ToggleOperator::ToggleOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(11);
    getInlets()->addPin(0, {}, Pins::midi, false);
    getInlets()->addPin(1, "release", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
}

bool ToggleOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& factory = *getFactory();
    if (inlet == 1)
    {
        toggledOn.releaseAll([&](int key, int channel)
                             { outlet->send(factory.makeNoteOff(key, 0, channel, false), state); });
        return true;
    }

    if (const auto* on = asNote(value, vm::tagNoteOn))
    {
        const int key = on->getKey();
        const int channel = on->getChannel();
        // Key and channel are matched together: 60 on channel 1 twice gives a note-on, then a
        // note-off, while 60 on channel 2 toggles separately.
        if (toggledOn.count(key, channel) > 0)
        {
            toggledOn.noteOff(key, channel);
            return outlet->send(factory.makeNoteOff(key, 0, channel, false), state);
        }
        toggledOn.noteOn(key, channel);
        return outlet->send(vm::withUncoupled(value, false, factory), state);
    }

    if (asNote(value, vm::tagNoteOff) != nullptr)
        return true;

    return outlet->send(value, state);
}

} // namespace operators
