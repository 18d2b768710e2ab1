/*
 * Keeps a two-axis point in attributes and sends it as two floats. Inlets and mapping sinks work
 * on the same "x" and "y" attributes, while the base class's tick and reset, and the "read" inlet,
 * all end in sendValue(). Coordinates are snapped both when an inlet stores them and again when
 * they are sent.
 */
#include "operators/panel/XyPad1Operator.h"

#include "foundation/text/NumericHelpers.h"
#include "mappings/base/Range.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/PanelSinks.h"
#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Pins.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace
{
// These numbers are both the pin indexes given to addPin() and the cases of doReceive(), so the
// two must change together.
constexpr int xInlet = 0;
constexpr int yInlet = 1;
constexpr int readInlet = 2;

double snapInto(const controller::Range& range, double value)
{
    const auto r = range.getRange();
    return snapToInterval(value, r.minimum, r.maximum, r.interval);
}
} // namespace

XyPad1Operator::XyPad1Operator(int id, int serial, operators::TypeId type, Operator* parent,
                               const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : UiValueOperator(id, serial, type, parent, common, true)
{
    using namespace panel;
    rangeX = addAsync(*this, "rangeX", std::make_unique<controller::Range>(0.0, 100.0, 1.0), refresh);
    rangeY = addAsync(*this, "rangeY", std::make_unique<controller::Range>(0.0, 100.0, 1.0), refresh);
    x = addAsync(*this, "x", std::make_unique<AttrDouble>(0.0), refresh);
    y = addAsync(*this, "y", std::make_unique<AttrDouble>(0.0), refresh);
    addColour(*this, "borderColour", 0xff101010);
    addColour(*this, "backgroundColour", 0xff202020);
    addColour(*this, "nodeColour", 0xff1976d2);
    addSize(*this, "nodeRadius", 15.0, 1.0, 999.0);

    getOutlets()->addPin(0, "x", Pins::data, false);
    getOutlets()->addPin(1, "y", Pins::data, false);
    createOutlet(0);
    createOutlet(1);
    getInlets()->addPin(xInlet, "x", Pins::data, false);
    getInlets()->addPin(yInlet, "y", Pins::data, false);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    addInletMatcher(xInlet, "x", vm::makeNumberMatcher());
    addInletMatcher(yInlet, "y", vm::makeNumberMatcher());

    // The sinks are bound to the attribute and range objects themselves, so this has to follow the
    // addAsync() calls that set those pointers.
    provider.addSink(module::makeAttrMatcher("x"),
                     module::makeUiDoubleSinkFactory(provider.getLink(), *this, *x, *rangeX, "x"));
    provider.addSink(module::makeAttrMatcher("y"),
                     module::makeUiDoubleSinkFactory(provider.getLink(), *this, *y, *rangeY, "y"));
}

int XyPad1Operator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

bool XyPad1Operator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    switch (inlet)
    {
    case xInlet:
        x->setValue(snapInto(*rangeX, vm::toDouble(received)));
        return true;
    case yInlet:
        y->setValue(snapInto(*rangeY, vm::toDouble(received)));
        return true;
    case readInlet:
        return sendValue(SendReason::read, state);
    default:
        return false;
    }
}

bool XyPad1Operator::sendValue(SendReason, dataflow::CallState& state)
{
    // Snapped again because the range may have changed since the coordinate was stored: with x at
    // 80 and the range then cut to 0..50, the sent value follows the new range while the attribute
    // keeps 80.
    const bool sentX = getOutlet(0)->sendFloat(snapInto(*rangeX, x->getValue()), state);
    const bool sentY = getOutlet(1)->sendFloat(snapInto(*rangeY, y->getValue()), state);
    // Both sends are finished before their answers are combined; writing them inside the && would
    // skip y whenever x answered false.
    return sentX && sentY;
}
