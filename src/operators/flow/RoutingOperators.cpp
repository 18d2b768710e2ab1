/*
 * Steers each message to an outlet, or lets it through from an inlet, by a control value that
 * arrived earlier. ControlledRouter keeps that value as an argument and calls the subclass's route
 * for messages at the other inlets. Where the number of pins can change, PinCount rebuilds the
 * pins, and route compares against the current count or inlet number. The MIDI routers also keep a
 * list of sounding notes, so that a note-off follows its note-on and not the present control.
 * OrderOperator has no control and sends to its outlets in turn.
 */
#include "operators/flow/RoutingOperators.h"

#include "patch/pins/Arguments.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace operators
{

namespace
{
// Serves as pin number and as argument index alike.
constexpr int controlInlet = 0;
constexpr int routedInlet = 1;

AttrBool* addMatchNotes(Operator& op)
{
    auto* attribute = op.addPersistable("matchNotes", std::make_unique<AttrBool>(true));
    attribute->addNotifier(std::make_unique<SyncNotifier>());
    op.getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    return attribute;
}

const vm::NoteObj* asNote(const vm::Object* value, vm::Tag tag) noexcept
{
    // The tag is tested before the cast, and null gives null, so callers can pass on any received
    // value untested.
    return value != nullptr && value->getTag() == tag ? static_cast<const vm::NoteObj*>(value) : nullptr;
}

/**
    The matchNotes rule of the 1-to-N routers: a note-on records `route`, a
    note-off takes the route of its note-on. False when the message is to be
    dropped (a note-off whose note-on was never recorded).
*/
template <typename Payload>
bool followNotes(NoteMatchList<Payload>& notes, const vm::Object* value, Payload& route) noexcept
{
    // Only a note-off can be dropped here. On success it overwrites the route that the caller
    // worked out from the control; messages that are not notes keep the caller's route and leave
    // the list alone.
    if (const auto* off = asNote(value, vm::tagNoteOff))
        return notes.takeForNoteOff(*off, route);
    if (const auto* on = asNote(value, vm::tagNoteOn))
        notes.append(*on, route);
    return true;
}
} // namespace

//==============================================================================
ControlledRouter::ControlledRouter(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                   ControlType controlType, const char* defaultText, int iconNumber)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(iconNumber);
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");

    getInlets()->addPin(controlInlet, "control", Pins::data, false);
    addInletMatcher(controlInlet, "control",
                    controlType == ControlType::boolean ? vm::makeAutoBooleanMatcher() : vm::makeIntegerMatcher());
    getArguments().addArgument(controlInlet, "control", defaultText);
}

bool ControlledRouter::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    // A new control is only stored. It sends nothing by itself and counts from the next routed
    // message on.
    if (inlet == controlInlet)
    {
        arguments.setValue(controlInlet, value);
        return true;
    }

    const auto* control = arguments.getValue(controlInlet);
    if (control == nullptr)
        return fail(dataflow::errorText(dataflow::Error::missingArgument));

    // The inlet number goes on unchanged, so the N-to-1 switches subtract the control inlet
    // themselves.
    return route(inlet, value, control, state);
}

bool ControlledRouter::fail(const char* message)
{
    raiseError(message, 0);
    return false;
}

//==============================================================================
PinCount::PinCount(Operator& ownerToUse, Side sideToUse, int pinTypeToUse, bool triggerToUse, int firstKeyToUse)
    : owner(ownerToUse), side(sideToUse), pinType(pinTypeToUse), trigger(triggerToUse), firstKey(firstKeyToUse)
{
    const bool isOutlets = side == Side::outlets;
    owner.getPropertiesSettings()->addDefaultOpenGroup(isOutlets ? "Outlets" : "Inlets");
    // The count must not exceed maxPins, since the operators with variable outlets create exactly
    // that many outlets, once, in their constructors. The pins are not built here: the operator
    // calls rebuild itself, after setLeadingPin where it needs one.
    count = owner.addPersistable(isOutlets ? "numOutlets" : "numInlets", std::make_unique<CnAttrInt>(2, 1, maxPins));
    count->addNotifier(std::make_unique<SyncNotifier>());
    count->addNotifier(std::make_unique<CallbackNotifier>(this));
}

int PinCount::get() const noexcept
{
    return count->getValue();
}

void PinCount::setLeadingPin(const juce::String& name, int type)
{
    leadingName = name;
    leadingType = type;
}

void PinCount::rebuild()
{
    auto& pins = side == Side::outlets ? *owner.getOutlets() : *owner.getInlets();
    // This also removes a control pin that ControlledRouter added, so the N-to-1 switches name it
    // as leading pin to get it back. With firstKey 1 and a count of 2 the result is "control" at
    // 0, "0" at 1 and "1" at 2.
    pins.clear();
    if (leadingType >= 0)
        pins.addPin(0, leadingName, leadingType, false);
    for (int k = 0; k < get(); ++k)
        pins.addPin(firstKey + k, juce::String(k), pinType, trigger);
    // Announced once, after the whole set is in place.
    pins.announceChange();
}

//==============================================================================
BranchOperator::BranchOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : ControlledRouter(id, serial, type, parent, common, ControlType::boolean, "false", 9)
{
    getInlets()->addPin(routedInlet, "value", Pins::data, true);
    getOutlets()->addPin(0, "true", Pins::data, false);
    getOutlets()->addPin(1, "false", Pins::data, false);
    createOutlet(0);
    createOutlet(1);
}

bool BranchOperator::route(int, const vm::Object* value, const vm::Object* control, dataflow::CallState& state)
{
    return getOutlet(vm::toBool(control) ? 0 : 1)->sendLast(value, state);
}

//==============================================================================
MidiBranchOperator::MidiBranchOperator(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common)
    : ControlledRouter(id, serial, type, parent, common, ControlType::boolean, "false", 11)
{
    matchNotes = addMatchNotes(*this);
    getInlets()->addPin(routedInlet, "MIDI", Pins::midi, false);
    getOutlets()->addPin(0, "true", Pins::midi, false);
    getOutlets()->addPin(1, "false", Pins::midi, false);
    createOutlet(0);
    createOutlet(1);
}

bool MidiBranchOperator::route(int, const vm::Object* value, const vm::Object* control,
                               dataflow::CallState& state)
{
    // The present control is only a first choice. If key 60 went on while the control was true,
    // its note-off still leaves through outlet 0 after the control has turned false.
    std::uint8_t outlet = vm::toBool(control) ? 0 : 1;
    if (matchNotes->getValue() && !followNotes(notes, value, outlet))
        return true;

    return getOutlet(outlet)->send(value, state);
}

//==============================================================================
DataSwitch1NOperator::DataSwitch1NOperator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : ControlledRouter(id, serial, type, parent, common, ControlType::integer, "0", 9),
      outlets(*this, PinCount::Side::outlets, Pins::data, false, 0)
{
    getInlets()->addPin(routedInlet, "value", Pins::data, true);
    // The outlets are all created up front because a later change of the count rebuilds only the
    // pins.
    for (int k = 0; k < PinCount::maxPins; ++k)
        createOutlet(k);
    outlets.rebuild();
}

bool DataSwitch1NOperator::route(int, const vm::Object* value, const vm::Object* control,
                                 dataflow::CallState& state)
{
    const auto index = static_cast<std::int32_t>(vm::toInt(control));
    // The limit is the current count: with two outlets, control 2 drops the value. That is no
    // error here, unlike in the MIDI switch.
    if (index < 0 || index >= outlets.get())
        return true;

    return getOutlet(index)->sendLast(value, state);
}

//==============================================================================
DataSwitchN1Operator::DataSwitchN1Operator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : ControlledRouter(id, serial, type, parent, common, ControlType::integer, "0", 9),
      inlets(*this, PinCount::Side::inlets, Pins::data, true, 1)
{
    // Has to come before rebuild, which would otherwise leave the operator without its control
    // pin.
    inlets.setLeadingPin("control", Pins::data);
    inlets.rebuild();
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
}

bool DataSwitchN1Operator::route(int inlet, const vm::Object* value, const vm::Object* control,
                                 dataflow::CallState& state)
{
    // Value inlets start at 1, so control 0 selects inlet 1. Values at the other inlets are
    // dropped without an error.
    if (inlet - 1 != vm::toInt(control))
        return true;

    return outlet->sendLast(value, state);
}

//==============================================================================
MidiSwitch1NOperator::MidiSwitch1NOperator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : ControlledRouter(id, serial, type, parent, common, ControlType::integer, "0", 11),
      outlets(*this, PinCount::Side::outlets, Pins::midi, false, 0)
{
    matchNotes = addMatchNotes(*this);
    getInlets()->addPin(routedInlet, "MIDI", Pins::midi, false);
    for (int k = 0; k < PinCount::maxPins; ++k)
        createOutlet(k);
    outlets.rebuild();
}

bool MidiSwitch1NOperator::route(int, const vm::Object* value, const vm::Object* control,
                                 dataflow::CallState& state)
{
    // Out-of-range indexes are kept (as -1 or 33) so that a note-off recorded with one fails the same way.
    auto index = static_cast<std::int32_t>(vm::toInt(control));
    // Clamping comes before the narrowing to eight bits; a plain cast would turn 256 into 0 and
    // pick the first outlet.
    std::int8_t route = static_cast<std::int8_t>(index < 0 ? -1 : index > 33 ? 33 : index);

    // Notes are recorded before the range check, so a note-on that fails below still leaves a
    // record for its note-off to find.
    if (matchNotes->getValue() && !followNotes(notes, value, route))
        return true;

    // A recorded route is checked too: a note sent to outlet 3 gets an invalid index error for its
    // note-off if the count has meanwhile been lowered to 3.
    if (route < 0 || route >= outlets.get())
        return fail(dataflow::errorText(dataflow::Error::invalidIndex));

    return getOutlet(route)->send(value, state);
}

//==============================================================================
MidiSwitchN1Operator::MidiSwitchN1Operator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : ControlledRouter(id, serial, type, parent, common, ControlType::integer, "0", 11),
      inlets(*this, PinCount::Side::inlets, Pins::midi, false, 1)
{
    matchNotes = addMatchNotes(*this);
    inlets.setLeadingPin("control", Pins::data);
    inlets.rebuild();
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
}

bool MidiSwitchN1Operator::route(int inlet, const vm::Object* value, const vm::Object* control,
                                 dataflow::CallState& state)
{
    const bool selected = inlet - 1 == vm::toInt(control);
    if (!matchNotes->getValue())
        return selected ? outlet->send(value, state) : true;

    const auto index = static_cast<std::uint8_t>(inlet - 1);
    // Note-offs are judged before the selection, by record alone. If key 60 came in at inlet 1
    // under control 0, its note-off at inlet 1 passes even after the control has become 1, while a
    // note-off for 60 at inlet 2 finds no record with index 1 and is dropped.
    if (const auto* off = asNote(value, vm::tagNoteOff))
    {
        // Only receives the payload, which equals index whenever a record is found.
        std::uint8_t recorded = 0;
        return notes.takeForNoteOff(*off, index, recorded) ? outlet->send(value, state) : true;
    }

    if (!selected)
        return true;

    // Reached only by the selected inlet, so a note-on that was held back leaves no record and its
    // note-off is held back as well.
    if (const auto* on = asNote(value, vm::tagNoteOn))
        notes.append(*on, index);
    return outlet->send(value, state);
}

//==============================================================================
OrderOperator::OrderOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             int pinType)
    : Operator(id, serial, type, parent, common), outlets(*this, PinCount::Side::outlets, pinType, false, 0)
{
    getInlets()->addPin(0, {}, pinType, true);
    for (int k = 0; k < PinCount::maxPins; ++k)
        createOutlet(k);
    outlets.rebuild();
}

bool OrderOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // Read once, so a change of the count during the sends does not affect this round. Outlets are
    // served in rising order, each send finishing before the next; if outlet 1 of three refuses,
    // outlet 0 has already sent and outlet 2 gets nothing.
    const int count = outlets.get();
    for (int k = 0; k < count; ++k)
        if (!getOutlet(k)->send(value, state))
            return false;
    return true;
}

} // namespace operators
