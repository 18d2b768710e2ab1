/*
 * Implements eight small MIDI operators as one class, told apart by their type number. A table
 * describes the pins of each type and also decides which types count as MIDI conversions; the
 * constructor builds one inlet and one outlet from it. doReceive() then switches on the type,
 * makes the result with the object factory and sends it on at once. Nothing is kept between calls,
 * so each result depends on the incoming value alone.
 */
#include "operators/midi/MidiConversionOperators.h"

#include "operators/collections/CallOperator.h"
#include "operators/midi/MidiTypeIds.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/ObjectFactory.h"
#include "values/types/TypeMatcher.h"

#include <cstring>

namespace operators
{
namespace
{

struct ConversionLayout
{
    TypeId type;
    const char* inletName;
    int inletKind;
    bool trigger;
    const char* outletName;
    int outletKind;
};

// One row per type. A new conversion needs a row here, a case in doReceive() and registration with
// the factory; with the row alone it would get pins but send nothing.
const ConversionLayout layouts[] = {
    {types::midiToTuple, "MIDI", Pins::midi, false, "", Pins::data},
    {types::tupleToMidi, "", Pins::data, true, "", Pins::midi},
    {types::getMidiType, "MIDI", Pins::midi, false, "signal", Pins::data},
    {types::midiToSignal, "", Pins::midi, false, "signal", Pins::data},
    {types::getChannel, "", Pins::midi, true, "channel", Pins::data},
    {types::getKey, "", Pins::midi, false, "key", Pins::data},
    {types::uncoupleNote, "", Pins::midi, false, "", Pins::midi},
    {types::coupleNote, "", Pins::midi, false, "", Pins::midi},
};

const ConversionLayout* findLayout(TypeId type) noexcept
{
    for (auto& layout : layouts)
        if (layout.type == type)
            return &layout;
    return nullptr;
}

constexpr int tupleKind = 5;
constexpr int midiPaletteCategory = 11;

} // namespace

MidiConversionOperator::MidiConversionOperator(int id, int serial, TypeId type, Operator* parent,
                                               const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    const auto* layout = findLayout(type);
    jassert(layout != nullptr);
    // Where the assertion is compiled out, an unknown type borrows the first row's pins instead of
    // dereferencing null. Its values are still refused by the default case of doReceive().
    if (layout == nullptr)
        layout = &layouts[0];

    setIconNumber(midiPaletteCategory);
    getInlets()->addPin(0, layout->inletName, layout->inletKind, layout->trigger);
    // The inlet kind is plain data for this type, so the matcher is what narrows it to tuples.
    if (type == types::tupleToMidi)
        addInletMatcher(0, layout->inletName, vm::makeTypeMatcher(tupleKind));
    getOutlets()->addPin(0, layout->outletName, layout->outletKind, false);
    outlet = createOutlet(0);
}

bool MidiConversionOperator::isMidiConversion(TypeId type) noexcept
{
    return findLayout(type) != nullptr;
}

bool MidiConversionOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet != 0)
        return false;

    auto& values = *getFactory();
    switch (getType())
    {
    case types::midiToTuple:
    {
        const auto* tuple = vm::midiToTuple(value, values);
        // A value without a tuple form gives null, which is reported as not handled and leaves the
        // outlet silent.
        return tuple != nullptr && outlet->send(tuple, state);
    }
    case types::tupleToMidi:
        return tupleToMidi(value, state);
    case types::getMidiType:
    {
        // Null is named like the undefined value, so this type still sends a string for it.
        const char* name = vm::typeName(value != nullptr ? value->getTag() : vm::tagUndefined);
        return outlet->send(values.makeString(name, static_cast<int>(std::strlen(name))), state);
    }
    case types::midiToSignal:
        // The value is not looked at, so even null yields a signal.
        return outlet->send(values.makeSignal(), state);
    case types::getChannel:
        // The field is read after the test has confirmed that the message has a channel. The cast
        // gives both arms of the conditional one pointer type.
        return outlet->send(vm::isChannelMessage(value)
                                ? static_cast<const vm::Object*>(values.makeInt(vm::getChannel(value)))
                                : values.makeUndefined(),
                            state);
    case types::getKey:
        return outlet->send(vm::hasKey(value)
                                ? static_cast<const vm::Object*>(values.makeInt(vm::getKey(value)))
                                : values.makeUndefined(),
                            state);
    case types::uncoupleNote:
        // The flag is the wanted coupling state: true here for uncoupled, false below for coupled.
        return outlet->send(vm::withUncoupled(value, true, values), state);
    case types::coupleNote:
        return outlet->send(vm::withUncoupled(value, false, values), state);
    default:
        return false;
    }
}

// Sends when the conversion reports error 0 and delivers a value. Otherwise it raises the error
// text, if there is one, and returns false with nothing sent.
bool MidiConversionOperator::tupleToMidi(const vm::Object* tuple, dataflow::CallState& state)
{
    const auto result = vm::tupleToMidi(tuple, *getFactory());
    if (result.error == 0 && result.value != nullptr)
        return outlet->send(result.value, state);

    const char* message = vm::midiConversionErrorText(result.error);
    if (message != nullptr && *message != '\0')
        raiseError(message, 0);
    return false;
}

} // namespace operators
