/*
 * Turns plain values into MIDI messages and MIDI messages back into plain values. Two constant
 * tables describe the pack kinds with arguments and the unpack kinds, and the constructors build
 * the pins from them, so a field's place in its row is also its pin number and its index in the
 * array that build() reads or sendFields() fills. The inlet matchers do the range checks; the
 * receiving code converts without checking again. The argument packers keep their stored arguments
 * between calls, while the unpackers keep only what their constructor set.
 */
#include "operators/midi/PackOperators.h"

#include "foundation/memory/MemoryPool.h"
#include "operators/collections/CallOperator.h"
#include "operators/midi/MidiTypeIds.h"
#include "patch/pins/Arguments.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "patch/pins/VectorArgument.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <iterator>

namespace operators
{
namespace
{

// A marker for Field::low. No numeric field starts below 0, so -1 cannot be taken for a real
// bound.
constexpr int booleanField = -1;
constexpr int midiPaletteCategory = 11;

struct Field
{
    const char* name;
    const char* defaultText;
    int low; ///< booleanField: any value, read as a truth value
    int high;
};

// Only the first count fields are filled. The rest are zeroed, with null names, so loops must stop
// at count.
struct PackLayout
{
    TypeId type;
    int count;
    Field fields[PackArgumentsOperator::maxFields];
};

// The order within a row binds inlet number, argument number and the index used in build().
// Swapping velocity and channel here would swap them in the sent note unless build() changes too.
// The two note kinds are the only rows with four fields, and doReceive() relies on that to find
// the truth value.
const PackLayout packLayouts[] = {
    {types::packNoteOn,
     4,
     {{"key", "60", 0, 127},
      {"velocity", "64", 0, 127},
      {"channel", "1", 1, 16},
      {"uncoupled", "false", booleanField, 0}}},
    {types::packNoteOff,
     4,
     {{"key", "60", 0, 127},
      {"velocity", "0", 0, 127},
      {"channel", "1", 1, 16},
      {"uncoupled", "false", booleanField, 0}}},
    {types::packController,
     3,
     {{"controller", "0", 0, 127}, {"value", "0", 0, 127}, {"channel", "1", 1, 16}}},
    {types::packProgramChange, 2, {{"program", "0", 0, 127}, {"channel", "1", 1, 16}}},
    {types::packPitchBend, 2, {{"bend", "8192", 0, 16383}, {"channel", "1", 1, 16}}},
    {types::packChannelPressure, 2, {{"pressure", "0", 0, 127}, {"channel", "1", 1, 16}}},
    {types::packPolyPressure, 3, {{"key", "0", 0, 127}, {"pressure", "0", 0, 127}, {"channel", "1", 1, 16}}},
};

const PackLayout* findPackLayout(TypeId type) noexcept
{
    for (auto& layout : packLayouts)
        if (layout.type == type)
            return &layout;
    return nullptr;
}

/** A number whose truncation lies in the range, or a nonempty array of such numbers. */
std::unique_ptr<vm::TypeMatcher> makeRangeMatcher(int low, int high)
{
    return vm::makeOrMatcher(vm::makeIntRangeMatcher(low, high),
                             vm::makeArrayMatcher(false, vm::makeIntRangeMatcher(low, high)));
}

std::unique_ptr<vm::TypeMatcher> makeFieldMatcher(const Field& field)
{
    // Truth values need their own matcher: taken as a range, -1 to 0 would turn away the number 1.
    if (field.low == booleanField)
        return vm::makeOrMatcher(vm::makeAutoBooleanMatcher(),
                                 vm::makeArrayMatcher(false, vm::makeAutoBooleanMatcher()));
    return makeRangeMatcher(field.low, field.high);
}

Outlet* addMidiOutlet(Operator& op)
{
    op.getOutlets()->addPin(0, {}, Pins::midi, false);
    return op.createOutlet(0);
}

} // namespace

//==============================================================================
PackArgumentsOperator::PackArgumentsOperator(int id, int serial, TypeId type, Operator* parent,
                                             const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    const auto* layout = findPackLayout(type);
    // jassert stops debug builds only. In a release build an unlisted type goes on with the first
    // row and gets the note-on inlets, while build() switches on the type itself and yields
    // undefined.
    jassert(layout != nullptr);
    if (layout == nullptr)
        layout = &packLayouts[0];

    numFields = layout->count;
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");

    for (int k = 0; k < numFields; ++k)
    {
        const auto& field = layout->fields[k];
        addTypedInlet(*this, k, field.name, false, makeFieldMatcher(field));
        getArguments().addArgument(k, field.name, field.defaultText);
    }
    // The call inlet follows the arguments, so its number depends on the kind: 4 for a note, 3 for
    // a controller, 2 for pitch bend.
    getInlets()->addPin(numFields, "call", Pins::data, true);
    setIconNumber(midiPaletteCategory);
    outlet = addMidiOutlet(*this);
}

bool PackArgumentsOperator::isPackWithArguments(TypeId type) noexcept
{
    return findPackLayout(type) != nullptr;
}

bool PackArgumentsOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    if (inlet >= 0 && inlet < numFields)
    {
        arguments.setValue(inlet, value);
        return true;
    }
    if (inlet != numFields)
        return false;

    // The arguments are all looked up before the first message is built, so a missing one raises
    // the error with nothing sent.
    const vm::Object* values[maxFields] = {};
    for (int k = 0; k < numFields; ++k)
        if ((values[k] = arguments.getValue(k)) == nullptr)
        {
            raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
            return false;
        }

    // The longest argument sets the number of messages. With key [60, 64, 67], velocity 100 and
    // channel 1 the count is 3, and three notes go out that share velocity and channel.
    int count = 1;
    for (int k = 0; k < numFields; ++k)
        count = std::max(count, module::VectorArgument(values[k]).size());

    for (int i = 0; i < count; ++i)
    {
        int fields[maxFields] = {};
        for (int k = 0; k < numFields; ++k)
        {
            const auto* element = module::VectorArgument(values[k]).elementAt(i);
            // The matchers refuse empty arrays, so an element is always there.
            if (element == nullptr)
                return false;
            fields[k] = static_cast<int>(vm::toInt(element));
        }
        // Four fields mean a note, whose last field is a truth value. toBool replaces the toInt
        // result from the loop, so build() gets exactly 1 or 0.
        if (numFields == maxFields)
            fields[3] = vm::toBool(module::VectorArgument(values[3]).elementAt(i)) ? 1 : 0;

        // Messages sent before a refusal are not taken back: if the second of three is refused,
        // the first has gone out and the third is never built.
        if (!outlet->send(build(fields), state))
            return false;
    }
    return true;
}

// Expects the fields in the order of the kind's table row and reads only as many as that row has.
const vm::Object* PackArgumentsOperator::build(const int* f) const
{
    auto& values = *getFactory();
    switch (getType())
    {
    case types::packNoteOn:
        return values.makeNoteOn(f[0], f[1], f[2], f[3] != 0);
    case types::packNoteOff:
        return values.makeNoteOff(f[0], f[1], f[2], f[3] != 0);
    case types::packController:
        return values.makeCc(f[0], f[1], f[2]);
    case types::packProgramChange:
        return values.makeProgram(f[0], f[1]);
    case types::packPitchBend:
        return values.makePitchBend(f[0], f[1]);
    case types::packChannelPressure:
        return values.makeChannelPressure(f[0], f[1]);
    case types::packPolyPressure:
        return values.makePolyPressure(f[0], f[1], f[2]);
    default:
        return values.makeUndefined();
    }
}

//==============================================================================
PackSysexOperator::PackSysexOperator(int id, int serial, TypeId type, Operator* parent,
                                     const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    // The bound 127 keeps bit 7 of each data byte clear, so no data byte can look like the F0 or
    // F7 around them.
    addTypedInlet(*this, 0, "data", true, makeRangeMatcher(0, 127));
    setIconNumber(midiPaletteCategory);
    outlet = addMidiOutlet(*this);
}

bool PackSysexOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet != 0)
        return false;

    const module::VectorArgument data(value);
    // Two more than the data, for the first and last byte: three numbers give 5 bytes, a single
    // number gives 3.
    const int length = data.size() + 2;

    // The bytes live on the pool only until the message has copied them.
    struct Scratch
    {
        rt::MemoryPool& pool;
        std::uint8_t* bytes;
        // Runs when doReceive() returns, after the message is made and sent, so the block goes
        // back to the pool on a refused send too.
        ~Scratch() { pool.deallocate(bytes); }
    } scratch{*getPool(), static_cast<std::uint8_t*>(getPool()->allocate(length))};

    scratch.bytes[0] = 0xf0;
    // The data moves up by one because byte 0 is taken. For [1, 2] the block reads F0 01 02 F7.
    for (int i = 0; i < data.size(); ++i)
        scratch.bytes[i + 1] = static_cast<std::uint8_t>(vm::toInt(data.elementWithin(i)));
    scratch.bytes[length - 1] = 0xf7;

    return outlet->send(getFactory()->makeSysex(length, scratch.bytes), state);
}

//==============================================================================
PackSongPostionOperator::PackSongPostionOperator(int id, int serial, TypeId type, Operator* parent,
                                                 const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    // 16383 is the most that the message's two 7-bit data bytes can hold.
    addTypedInlet(*this, 0, "position", true, vm::makeIntRangeMatcher(0, 16383));
    setIconNumber(midiPaletteCategory);
    outlet = addMidiOutlet(*this);
}

bool PackSongPostionOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet != 0)
        return false;
    return outlet->send(getFactory()->makeSongPosition(static_cast<int>(vm::toInt(value))), state);
}

//==============================================================================
PackRealTimeOperator::PackRealTimeOperator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    getInlets()->addPin(0, "call", Pins::data, true);
    setIconNumber(midiPaletteCategory);
    outlet = addMidiOutlet(*this);
}

// The operator's type alone picks the message; the arriving value is a mere trigger and is not
// read.
bool PackRealTimeOperator::doReceive(int inlet, const vm::Object*, dataflow::CallState& state)
{
    if (inlet != 0)
        return false;

    auto& values = *getFactory();
    switch (getType())
    {
    case types::packStart:
        return outlet->send(values.makeStart(), state);
    case types::packStop:
        return outlet->send(values.makeStop(), state);
    case types::packContinue:
        return outlet->send(values.makeContinue(), state);
    default:
        return outlet->send(values.makeClock(), state);
    }
}

//==============================================================================
namespace
{

struct UnpackLayout
{
    TypeId type;
    int tag;
    int count;
    const char* names[UnpackOperator::maxFields];
};

// The names follow the order in which sendFields() fills its array. Only the notes have four,
// which is why sendFields() can send field 3 as a boolean. Start, stop, continue and clock have
// one outlet that carries a signal instead of a field.
const UnpackLayout unpackLayouts[] = {
    {types::unpackNoteOn, vm::tagNoteOn, 4, {"key", "velocity", "channel", "uncoupled"}},
    {types::unpackNoteOff, vm::tagNoteOff, 4, {"key", "velocity", "channel", "uncoupled"}},
    {types::unpackController, vm::tagCc, 3, {"controller", "value", "channel"}},
    {types::unpackProgramChange, vm::tagProgram, 2, {"program", "channel"}},
    {types::unpackPitchBend, vm::tagPitchBend, 2, {"bend", "channel"}},
    {types::unpackChannelPressure, vm::tagChannelPressure, 2, {"pressure", "channel"}},
    {types::unpackPolyPressure, vm::tagPolyPressure, 3, {"key", "pressure", "channel"}},
    {types::unpackSysex, vm::tagSysex, 1, {"data"}},
    {types::unpackSongPosition, vm::tagSongPosition, 1, {"position"}},
    {types::unpackStart, vm::tagStart, 1, {"signal"}},
    {types::unpackStop, vm::tagStop, 1, {"signal"}},
    {types::unpackContinue, vm::tagContinue, 1, {"signal"}},
    {types::unpackClock, vm::tagClock, 1, {"signal"}},
};

const UnpackLayout* findUnpackLayout(TypeId type) noexcept
{
    for (auto& layout : unpackLayouts)
        if (layout.type == type)
            return &layout;
    return nullptr;
}

} // namespace

UnpackOperator::UnpackOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    const auto* layout = findUnpackLayout(type);
    jassert(layout != nullptr);
    if (layout == nullptr)
        layout = &unpackLayouts[0];

    kindTag = layout->tag;
    numFields = layout->count;
    setIconNumber(midiPaletteCategory);
    getInlets()->addPin(0, {}, Pins::midi, true);
    for (int k = 0; k < numFields; ++k)
    {
        getOutlets()->addPin(k, layout->names[k], Pins::data, false);
        fieldOutlets[k] = createOutlet(k);
    }
    // Surplus comes after the fields: outlet 4 for a note, outlet 1 for clock or sysex.
    getOutlets()->addPin(numFields, "surplus", Pins::midi, false);
    surplus = createOutlet(numFields);
}

bool UnpackOperator::isUnpack(TypeId type) noexcept
{
    return findUnpackLayout(type) != nullptr;
}

bool UnpackOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet != 0)
        return false;
    // This test must come before the two senders, which cast the value to the class of the kind
    // without checking. A null counts as foreign and goes to surplus as well.
    if (value == nullptr || value->getTag() != kindTag)
        return surplus->send(value, state);
    if (kindTag == vm::tagSysex)
        return sendSysexData(value, state);
    return sendFields(value, state);
}

bool UnpackOperator::sendFields(const vm::Object* value, dataflow::CallState& state)
{
    auto& values = *getFactory();
    int fields[maxFields] = {};
    // doReceive() has matched the tag, so each static_cast below meets the class it names. Note-on
    // and note-off share one class and therefore one case.
    switch (kindTag)
    {
    case vm::tagNoteOn:
    case vm::tagNoteOff:
    {
        const auto& note = static_cast<const vm::NoteObj&>(*value);
        fields[0] = note.getKey();
        fields[1] = note.getVelocity();
        fields[2] = note.getChannel();
        fields[3] = note.isUncoupled() ? 1 : 0;
        break;
    }
    case vm::tagCc:
    {
        const auto& cc = static_cast<const vm::CcObj&>(*value);
        fields[0] = cc.getController();
        fields[1] = cc.getValue();
        fields[2] = cc.getChannel();
        break;
    }
    case vm::tagProgram:
    {
        const auto& program = static_cast<const vm::ProgramObj&>(*value);
        fields[0] = program.getProgram();
        fields[1] = program.getChannel();
        break;
    }
    case vm::tagPitchBend:
    {
        const auto& bend = static_cast<const vm::PitchBendObj&>(*value);
        fields[0] = bend.getValue();
        fields[1] = bend.getChannel();
        break;
    }
    case vm::tagChannelPressure:
    {
        const auto& pressure = static_cast<const vm::ChannelPressureObj&>(*value);
        fields[0] = pressure.getPressure();
        fields[1] = pressure.getChannel();
        break;
    }
    case vm::tagPolyPressure:
    {
        const auto& pressure = static_cast<const vm::PolyPressureObj&>(*value);
        fields[0] = pressure.getKey();
        fields[1] = pressure.getPressure();
        fields[2] = pressure.getChannel();
        break;
    }
    case vm::tagSongPosition:
        fields[0] = static_cast<const vm::SongPositionObj&>(*value).getPosition();
        break;
    default: // start, stop, continue, clock
        return fieldOutlets[0]->send(values.makeSignal(), state);
    }

    bool sent = true;
    for (int k = 0; k < numFields; ++k)
    {
        // Index 3 is reached by the notes alone. A coupled note-on with key 60, velocity 100 and
        // channel 1 leaves as 60, 100, 1, false.
        const bool isFlag = k == 3;
        const vm::Object* field = isFlag ? static_cast<const vm::Object*>(values.makeBool(fields[k] > 0))
                                         : values.makeInt(fields[k]);
        if (!(sent = fieldOutlets[k]->send(field, state)))
            return false;
    }
    return sent;
}

bool UnpackOperator::sendSysexData(const vm::Object* value, dataflow::CallState& state)
{
    const auto& sysex = static_cast<const vm::SysexObj&>(*value);
    // Drops the first and last byte: a length of 5 gives three elements, bytes 1 to 3. The max
    // keeps a length below 2 from giving a negative size; such a message sends an empty array.
    const int count = std::max(0, sysex.getLength() - 2);
    auto* data = getFactory()->makeArray(count);
    for (int i = 0; i < count; ++i)
        data->set(i, getFactory()->makeInt(sysex.getBytes()[i + 1]));
    return fieldOutlets[0]->send(data, state);
}

} // namespace operators
