#pragma once

#include "patch/operators/Operator.h"

namespace operators
{

/**
    The operators that look into a MIDI value or convert it as a whole, one
    inlet and one outlet each, all work done in the tick the value arrives:

    - "MIDI to tuple" (233): the value's tuple form ("noteon", key, velocity,
      channel, uncoupled) and so on; a value without one sends nothing.
    - "tuple to MIDI" (234): the message a tuple describes; a tuple that
      describes none raises the conversion's message and sends nothing.
    - "get MIDI type" (232): the kind's name ("noteon", "program", ...).
    - "MIDI to signal" (239): a signal for every value.
    - "get channel" (226) and "get key" (235): the field of the kinds that
      have one, undefined for the others.
    - "uncouple note" (136) and "couple note" (184): a note with the other
      coupling becomes a copy with this one; anything else passes as it is.

    Audio thread but for construction.
*/
class MidiConversionOperator final : public Operator
{
public:
    /** Only for the eight type numbers above. */
    MidiConversionOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    static bool isMidiConversion(TypeId type) noexcept;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    bool tupleToMidi(const vm::Object* tuple, dataflow::CallState& state);

    Outlet* outlet = nullptr;
};

} // namespace operators
