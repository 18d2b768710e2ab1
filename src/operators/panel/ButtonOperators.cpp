/*
 * Builds the pins, style attributes and outgoing values of three panel buttons. The two on/off
 * kinds share one AttrBool: each constructor calls addValue() once, doReceive() then writes, flips
 * or sends the flag, and the subclass's sendValue() picks the outgoing type. The third kind stores
 * no attribute for its state; its presses and releases wait as request flags until onTick() turns
 * them into messages.
 */
#include "operators/panel/ButtonOperators.h"

#include "mappings/modules/AttributeSinks.h"
#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Pins.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace
{
// Inlets and outlets are numbered separately, so 0 names both the write inlet and the pressed
// outlet.
constexpr int writeInlet = 0;
constexpr int toggleInlet = 1;
constexpr int readInlet = 2;
constexpr int pressedOutlet = 0;
constexpr int releasedOutlet = 1;
} // namespace

//==============================================================================
TwoStateOperator::TwoStateOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                   const CommonOpObjs& common)
    : UiValueOperator(id, serial, type, parent, common, true)
{
}

// Called by the subclass constructors rather than the base one, so each kind decides where "value"
// falls among its attributes. The pointer is null until this has run, so getValue() may be used
// only afterwards.
void TwoStateOperator::addValue(AsyncBroadcaster* refresh)
{
    value = panel::addAsync(*this, "value", std::make_unique<AttrBool>(false), refresh);

    getInlets()->addPin(writeInlet, "write", Pins::data, false);
    getInlets()->addPin(toggleInlet, "toggle", Pins::data, false);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    // Only "write" gets a matcher: the other two inlets never look at what arrives.
    addInletMatcher(writeInlet, "write", vm::makeAutoBooleanMatcher());
    getOutlets()->addPin(0, {}, Pins::data, false);
    createOutlet(0);

    // Must follow the assignment of value, which is dereferenced here.
    provider.addSink(module::makeAttrMatcher("value"),
                     module::makeUiBoolSinkFactory(provider.getLink(), *this, *value, "value"));
}

bool TwoStateOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    switch (inlet)
    {
    case writeInlet:
        value->setValue(vm::toBool(received));
        return true;
    case toggleInlet:
        // The content of the message is ignored: a received false flips the value just as true
        // does.
        value->setValue(!value->getValue());
        return true;
    case readInlet:
        // A read answers with the outcome of the send, while write and toggle answer true whatever
        // arrived.
        return sendValue(SendReason::read, state);
    default:
        return answerForUnknownInlet();
    }
}

//==============================================================================
ToggleButtonOperator::ToggleButtonOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                           const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : TwoStateOperator(id, serial, type, parent, common)
{
    using namespace panel;
    addSize(*this, "borderWidth", 0.0);
    addColour(*this, "borderColour", 0xff101010);
    addSize(*this, "radius", 5.0);
    addFontSize(*this, 14.0);
    addFontStyle(*this);
    addColour(*this, "offFillColour", 0xffb1bbc0);
    addColour(*this, "offTextColour", 0xff404040);
    addText(*this, "offLabel", "Off");
    addColour(*this, "onFillColour", 0xff0288d1);
    addColour(*this, "onTextColour", 0xffffffff);
    addText(*this, "onLabel", "On");
    // Registered after the style attributes here; the checkbox registers it before them.
    addValue(refresh);
}

int ToggleButtonOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

bool ToggleButtonOperator::sendValue(SendReason, dataflow::CallState& state)
{
    // The reason is ignored, so a read and a change send the same boolean.
    return getOutlet(0)->send(getFactory()->makeBool(getValue().getValue()), state);
}

//==============================================================================
CheckboxOperator::CheckboxOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                   const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : TwoStateOperator(id, serial, type, parent, common)
{
    using namespace panel;
    addValue(refresh);
    addColour(*this, "onBackgroundColour", 0xff00bc42);
    addColour(*this, "onTickColour", 0xffffffff);
    addColour(*this, "offBackgroundColour", 0xff606060);
}

int CheckboxOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

bool CheckboxOperator::sendValue(SendReason, dataflow::CallState& state)
{
    // Sends an integer where the toggle button sends a boolean: on gives 1, off gives 0.
    return getOutlet(0)->sendInt(getValue().getValue() ? 1 : 0, state);
}

//==============================================================================
SignalButtonOperator::SignalButtonOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : UiOperator(id, serial, type, parent, common)
{
    using namespace panel;
    addSize(*this, "borderWidth", 0.0);
    addColour(*this, "borderColour", 0xff101010);
    addSize(*this, "radius", 5.0);
    addColour(*this, "fillColour", 0xff0288d1);
    addColour(*this, "textColour", 0xffffffff);
    addText(*this, "label", "Button");
    addFontSize(*this, 14.0);
    addFontStyle(*this);

    getOutlets()->addPin(pressedOutlet, "pressed", Pins::data, false);
    getOutlets()->addPin(releasedOutlet, "released", Pins::data, false);
    createOutlet(pressedOutlet);
    createOutlet(releasedOutlet);
    // Or-ing keeps the flags the base class has set. Ticks are needed because press() and
    // release() only leave requests, which onTick() sends.
    setRuntimeFlags(getRuntimeFlags() | wantsTick);

    provider.addSink(module::makeAttrMatcher("value"),
                     module::makeSignalButtonSinkFactory(provider.getLink(), *this, "value"));
}

int SignalButtonOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

// The request flags hold no count: two presses before one tick send a single true.
void SignalButtonOperator::onTick(dataflow::CallState& state)
{
    // testAndClear() stands first so that the request is used up even when the button is already
    // down. With the operands swapped, such a press would stay pending and fire after the next
    // release.
    if (pressRequest.testAndClear() && !isDown())
    {
        // The state changes before the send, so anything the send reaches already sees isDown() as
        // true.
        down.store(true, std::memory_order_seq_cst);
        getOutlet(pressedOutlet)->send(getFactory()->makeBool(true), state);
    }

    // Comes after the press block and reads isDown() afresh. Were it first, a press and a release
    // between two ticks would lose the release, since the button is still up, and then leave the
    // button down.
    if (releaseRequest.testAndClear() && isDown())
    {
        down.store(false, std::memory_order_seq_cst);
        getOutlet(releasedOutlet)->send(getFactory()->makeBool(false), state);
    }
}
