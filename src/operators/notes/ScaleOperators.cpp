/*
 * Operators that fit keys to a musical scale, each built on ScaleOperator, which holds the two
 * shared settings: a tonic and the name of a scale. A message first goes through receiveSetting;
 * if it was for one of the settings inlets, it is stored and nothing is sent. Otherwise
 * currentMask turns the stored name into a mask of twelve bits, and the operator applies mask and
 * tonic to its keys and sends the result. Without a known scale such a call raises an error and
 * sends nothing, except that the MIDI operator needs the scale for note-ons alone. That operator
 * also records the key each note-on went out with, so that later messages for the note can follow
 * it.
 */
#include "operators/notes/ScaleOperators.h"

#include "patch/cables/Outlet.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/generic/ElementwiseCall.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "timing/scales/ScalesConduit.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/RtStringAttr.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <cstring>

namespace operators
{

namespace
{
// Size of both the scale name attribute and the stack buffer in currentMask that the name is
// copied to; the two have to stay equal.
constexpr int nameCapacity = 32;

template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const OperatorServices& services)
{
    // The operators keep a reference to the scales, so without a scales object none can be built
    // and the caller gets null.
    if (services.document.scales == nullptr)
        return nullptr;
    return std::make_unique<Kind>(id, serial, type, parent, common, *services.document.scales,
                                  services.core.refresh);
}

// Always returns false, so a failing doReceive can report its error and give its answer in one
// return statement.
bool raise(Operator& op, const char* message)
{
    op.raiseError(message, 0);
    return false;
}

// The whole number form of the key is what gets forced; any fraction is gone before the scale is
// consulted.
int forced(const scale::Mask& mask, int tonic, const vm::Object* key) noexcept
{
    return scale::forceToScale(mask, tonic, static_cast<int>(vm::toInt(key)));
}

// Builds a new matcher at each call, since a unique_ptr cannot serve two inlets.
std::unique_ptr<vm::TypeMatcher> numberOrNonEmptyNumbers()
{
    return vm::makeOrMatcher(vm::makeNumberMatcher(), vm::makeArrayMatcher(false, vm::makeNumberMatcher()));
}
} // namespace

// One template covers all five because their constructors take the same arguments; an operator
// with other needs would want its own creator.
void registerScaleOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(163, create<DataForceToScaleOperator>);
    factory.setCreator(56, create<MidiForceToScaleOperator>);
    factory.setCreator(310, create<IsInScale>);
    factory.setCreator(311, create<GetScaleDegrees>);
    factory.setCreator(59, create<IncrementInScale>);
}

//==============================================================================
ScaleOperator::ScaleOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             scale::ScalesConduit& scalesToUse, AsyncBroadcaster* refresh, int icon)
    : Operator(id, serial, type, parent, common), scales(scalesToUse)
{
    setIconNumber(icon);
    tonic = addPersistable("tonic", std::make_unique<AttrEnum>(12, 0));
    tonic->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    // The starting name is set before the notifier is attached, so setting it cannot reach the
    // refresh broadcaster.
    scaleName = addPersistable("scale", std::make_unique<RtStringAttr>(nameCapacity));
    scaleName->setText("Major");
    scaleName->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    // In these constructors the last argument of an inlet's addPin is true just for the inlet
    // whose message produces output; the others only store what they receive.
    getInlets()->addPin(tonicInlet, "tonic", Pins::data, false);
    getInlets()->addPin(scaleInlet, "scale", Pins::data, false);
    addInletMatcher(tonicInlet, "tonic", vm::makeOrMatcher(vm::makeIntegerMatcher(), vm::makeTypeMatcher(3)));
    addInletMatcher(scaleInlet, "scale", vm::makeTypeMatcher(3));
}

int ScaleOperator::currentTonic() const noexcept
{
    return tonic->getValue();
}

// Returns whether the message was meant for a setting, not whether it succeeded: success or
// failure is in answer, which stays untouched when the result is false. A caller must therefore
// return answer at once on true and carry on with its own inlets on false.
bool ScaleOperator::receiveSetting(int inlet, const vm::Object* value, bool& answer)
{
    if (inlet == tonicInlet)
    {
        const auto pitchClass = vm::toPitchClass(value);
        // The comma expression stores the tonic and yields true. The test is has_value because
        // pitch class 0 is a valid tonic. On failure the earlier tonic stays.
        answer =
            pitchClass.has_value() ? (tonic->setValue(*pitchClass), true) : raise(*this, "invalid tonic");
        return true;
    }

    if (inlet == scaleInlet)
    {
        const auto* text = vm::objectCast<vm::StringObj>(value);
        // Exact names only: a string with a zero byte inside names no scale.
        const bool exact =
            text != nullptr && std::strlen(text->getBytes()) == static_cast<size_t>(text->getLength());
        const auto* entry = exact ? scales.findScale(text->getBytes()) : nullptr;
        // A value that is no string, a string with a zero byte inside and an unknown name all end
        // here, before scaleName is written, so the earlier scale stays selected.
        if (entry == nullptr)
        {
            answer = raise(*this, "scale could not be found");
            return true;
        }
        // A library name longer than the attribute holds is cut; later lookups of the cut name then fail.
        scaleName->setText(entry->name.c_str());
        answer = true;
        return true;
    }
    return false;
}

// Fills mask from the stored name, or raises an error, returns false and leaves mask as it was.
// The name is looked up again at each call and no pointer to the entry is kept, so a newly set
// scale counts from the next message on.
bool ScaleOperator::currentMask(scale::Mask& mask)
{
    char name[nameCapacity];
    scaleName->copyText(name, nameCapacity);
    const auto* entry = scales.findScale(name);
    if (entry == nullptr)
        return raise(*this, "no scale has been selected");
    mask = scale::Mask(entry->mask);
    return true;
}

//==============================================================================
DataForceToScaleOperator::DataForceToScaleOperator(int id, int serial, TypeId type, Operator* parent,
                                                   const CommonOpObjs& common, scale::ScalesConduit& scales,
                                                   AsyncBroadcaster* refresh)
    : ScaleOperator(id, serial, type, parent, common, scales, refresh, 10)
{
    // Adds its bit to the flags already set instead of replacing them.
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    getInlets()->addPin(2, "keys", Pins::data, false);
    getInlets()->addPin(3, "call", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
    addInletMatcher(
        2, "keys",
        vm::makeOrMatcher(vm::makeNumberMatcher(), vm::makeArrayMatcher(true, vm::makeNumberMatcher())));
    // The default gives a call a key to work on before anything has reached the "keys" inlet.
    getArguments().addArgument(2, "keys", "60");
}

bool DataForceToScaleOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    bool answer = false;
    // Settings have to be sorted out first: the code further down takes whatever inlet is left as
    // keys or as the call.
    if (receiveSetting(inlet, value, answer))
        return answer;
    if (inlet == 2)
    {
        // Keys are only stored here; output waits for the "call" inlet, which forces them with the
        // tonic and scale in force at that moment.
        getArguments().setValue(2, value);
        return true;
    }

    scale::Mask mask;
    if (!currentMask(mask))
        return false;
    const auto* keys = getArguments().getValue(2);
    if (keys == nullptr)
        return raise(*this, dataflow::errorText(dataflow::Error::missingArgument));

    auto& factory = *getFactory();
    const int tonic = currentTonic();
    auto forceOne = [&](const auto& key) -> const vm::Object*
    {
        const int f = forced(mask, tonic, key[0]);
        // A key whose whole number form is already in the scale goes out as the same object, so it
        // keeps its type and any fraction; a new integer is made only when the key moves.
        return f == vm::toInt(key[0]) ? key[0] : factory.makeInt(f);
    };
    return outlet->send(module::callElementwise<1>({keys}, factory, forceOne), state);
}

//==============================================================================
MidiForceToScaleOperator::MidiForceToScaleOperator(int id, int serial, TypeId type, Operator* parent,
                                                   const CommonOpObjs& common, scale::ScalesConduit& scales,
                                                   AsyncBroadcaster* refresh)
    : ScaleOperator(id, serial, type, parent, common, scales, refresh, 11)
{
    getInlets()->addPin(2, {}, Pins::midi, true);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
}

// Only a note-on is forced by the current scale. Note-offs and poly pressure use the key recorded
// for their note, so changing tonic or scale while a note sounds cannot leave it hanging: if 61
// went out as 62, its note-off goes out as 62 whatever the scale is by then.
bool MidiForceToScaleOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    bool answer = false;
    if (receiveSetting(inlet, value, answer))
        return answer;

    auto& factory = *getFactory();
    if (const auto* on = vm::objectCast<vm::NoteOnObj>(value))
    {
        scale::Mask mask;
        // A note-on refused here is neither sent nor recorded.
        if (!currentMask(mask))
            return false;
        const int key = scale::forceToScale(mask, currentTonic(), on->getKey());
        // Within this method the name means the operator's record of sounding notes, which hides
        // the free function above. The note is recorded before it is sent, so the record is
        // already there for anything the send sets off.
        forced.append(*on, static_cast<std::uint8_t>(key));
        return outlet->send(vm::withKey(value, key, factory), state);
    }

    // Filled in by the record when it finds the note. A note-off or pressure without a recorded
    // note is dropped and still answered with true, as this is no error.
    std::uint8_t key = 0;
    if (const auto* off = vm::objectCast<vm::NoteOffObj>(value))
        return forced.takeForNoteOff(*off, key) ? outlet->send(vm::withKey(value, key, factory), state)
                                                : true;

    if (const auto* pressure = vm::objectCast<vm::PolyPressureObj>(value))
        return forced.peekForPressure(pressure->getKey(), pressure->getChannel(), key)
                   ? outlet->send(vm::withKey(value, key, factory), state)
                   : true;

    // Messages of other kinds pass unchanged and need no valid scale.
    return outlet->send(value, state);
}

//==============================================================================
IsInScale::IsInScale(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                     scale::ScalesConduit& scales, AsyncBroadcaster* refresh)
    : ScaleOperator(id, serial, type, parent, common, scales, refresh, 10)
{
    getInlets()->addPin(2, "key", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
    addInletMatcher(2, "key",
                    vm::makeOrMatcher(vm::makeIntRangeMatcher(0, 127),
                                      vm::makeArrayMatcher(true, vm::makeIntRangeMatcher(0, 127))));
}

bool IsInScale::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    bool answer = false;
    if (receiveSetting(inlet, value, answer))
        return answer;

    scale::Mask mask;
    if (!currentMask(mask))
        return false;

    auto& factory = *getFactory();
    const int tonic = currentTonic();
    // A key is in the scale exactly when forcing it leaves it where it is, so this answer cannot
    // disagree with the operators that force keys.
    auto inScale = [&](const auto& key)
    { return factory.makeBool(forced(mask, tonic, key[0]) == vm::toInt(key[0])); };
    return outlet->send(module::callElementwise<1>({value}, factory, inScale), state);
}

//==============================================================================
GetScaleDegrees::GetScaleDegrees(int id, int serial, TypeId type, Operator* parent,
                                 const CommonOpObjs& common, scale::ScalesConduit& scales,
                                 AsyncBroadcaster* refresh)
    : ScaleOperator(id, serial, type, parent, common, scales, refresh, 9)
{
    // The value that arrives here is never read; its arrival alone asks for the degrees.
    getInlets()->addPin(2, "call", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
}

bool GetScaleDegrees::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    bool answer = false;
    if (receiveSetting(inlet, value, answer))
        return answer;

    scale::Mask mask;
    if (!currentMask(mask))
        return false;

    auto& factory = *getFactory();
    // Element i is bit i of the mask. The tonic takes no part, so changing it does not change this
    // answer.
    auto* degrees = factory.makeArray(12);
    for (int i = 0; i < 12; ++i)
        degrees->set(i, factory.makeBool(mask.test(static_cast<size_t>(i))));
    return outlet->send(degrees, state);
}

//==============================================================================
IncrementInScale::IncrementInScale(int id, int serial, TypeId type, Operator* parent,
                                   const CommonOpObjs& common, scale::ScalesConduit& scales,
                                   AsyncBroadcaster* refresh)
    : ScaleOperator(id, serial, type, parent, common, scales, refresh, 10)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    getInlets()->addPin(2, "amount", Pins::data, false);
    getInlets()->addPin(3, "keys", Pins::data, false);
    getInlets()->addPin(4, "call", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
    addInletMatcher(2, "amount", numberOrNonEmptyNumbers());
    addInletMatcher(3, "keys", numberOrNonEmptyNumbers());
    getArguments().addArgument(2, "amount", "1");
    getArguments().addArgument(3, "keys", "60");
}

bool IncrementInScale::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    bool answer = false;
    if (receiveSetting(inlet, value, answer))
        return answer;
    // Both operands are only stored; the "call" inlet does the stepping.
    if (inlet == 2 || inlet == 3)
    {
        getArguments().setValue(inlet, value);
        return true;
    }

    scale::Mask mask;
    if (!currentMask(mask))
        return false;
    const auto* amount = getArguments().getValue(2);
    const auto* keys = getArguments().getValue(3);
    if (amount == nullptr || keys == nullptr)
        return raise(*this, dataflow::errorText(dataflow::Error::missingArgument));

    auto& factory = *getFactory();
    const int tonic = currentTonic();
    // The elements come in the order of the list given to callElementwise, key first and amount
    // second, which is the reverse of the inlet order. Swapping one without the other would step
    // the amount by the key.
    auto step = [&](const auto& keyAndAmount)
    {
        const auto* key = keyAndAmount[0];
        const auto* by = keyAndAmount[1];
        // Amount and key are limited while still 64 bits wide, because a bare cast to int could
        // wrap: 4294967297 would become 1, but here it becomes 1048576. The limit also leaves room
        // for the sum: even a scale of one note, at twelve semitones a step, reaches no further
        // than 13 times 1048576, or 13631488.
        const auto steps = std::clamp<std::int64_t>(vm::toInt(by), -(1 << 20), 1 << 20);
        return factory.makeInt(scale::stepInScale(
            mask, tonic, static_cast<int>(std::clamp<std::int64_t>(vm::toInt(key), -(1 << 20), 1 << 20)),
            static_cast<int>(steps)));
    };
    return outlet->send(module::callElementwise<2>({keys, amount}, factory, step), state);
}

} // namespace operators
