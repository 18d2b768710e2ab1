/*
 * Holds one number per operator, kept inside a range that can change at any time, and sends it
 * when asked. The shared base creates the attributes, inlets and mapping sink; the concrete kinds
 * add style attributes and their visitor dispatch. A number is snapped when it is written and
 * again when it is sent, so what leaves the outlet fits the current range even if the stored
 * number no longer does. The rotary and the slider also append a loading step that works out a
 * fill start for documents without one.
 */
#include "operators/panel/RotaryOperators.h"

#include "foundation/text/NumericHelpers.h"
#include "mappings/base/Range.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/PanelSinks.h"
#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace
{

constexpr int writeInlet = 0;
constexpr int readInlet = 1;

// Refers to an attribute of the operator that owns this part, so the attribute must live at least
// as long as the part.
class SetFillStartDefault final : public Operator::Persistable
{
public:
    SetFillStartDefault(AttrDouble& fillStartToUse, std::function<double()> startToUse)
        : fillStart(fillStartToUse), start(std::move(startToUse))
    {
    }

    // Nothing to write: this part has no data of its own and acts only while loading.
    void save(juce::XmlElement&, bool) override {}

    bool load(const juce::XmlElement& element, bool) override
    {
        // Looks at the direct children only, ignoring case. A child found here ends the step, so a
        // stored fill start is never replaced by the derived one.
        for (auto* child : element.getChildIterator())
            if (child->getTagName().equalsIgnoreCase("TrackFillStart"))
                return true;

        // The callback runs now rather than at construction, so it sees values loaded before this
        // part. With a loaded "default" of 40, a rotary's fill starts at 40 instead of the
        // constructed 0.
        fillStart.setValue(start());
        return true;
    }

private:
    AttrDouble& fillStart;
    std::function<double()> start;
};

} // namespace

//==============================================================================
BaseRotaryOperator::BaseRotaryOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                       const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : UiValueOperator(id, serial, type, parent, common, true)
{
    range = panel::addAsync(*this, "range", std::make_unique<controller::Range>(0.0, 100.0, 1.0), refresh);
    defaultValue = panel::addSync(*this, "default", std::make_unique<AttrDouble>(0.0));
    value = panel::addAsync(*this, "value", std::make_unique<AttrDouble>(0.0), refresh);

    getInlets()->addPin(writeInlet, "write", Pins::data, false);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    // doReceive converts a written value without testing its type, so this matcher has to admit
    // nothing but numbers.
    addInletMatcher(writeInlet, "write", vm::makeNumberMatcher());
    getOutlets()->addPin(0, {}, Pins::data, false);
    createOutlet(0);

    // The sink is bound to the value and the range, so both attributes must have been created by
    // this point.
    provider.addSink(module::makeAttrMatcher("value"),
                     module::makeUiDoubleSinkFactory(provider.getLink(), *this, *value, *range, "value"));
    getPropertiesSettings()->addDefaultOpenGroup("Range");
}

void BaseRotaryOperator::setValue(double newValue)
{
    // One copy of the limits serves the whole snap. With the initial range of 0 to 100 in steps of
    // 1, writing 150 stores 100.
    const auto r = range->getRange();
    value->setValue(snapToInterval(newValue, r.minimum, r.maximum, r.interval));
}

bool BaseRotaryOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    switch (inlet)
    {
    case writeInlet:
        setValue(vm::toDouble(received));
        return true;
    // The result of the send becomes the result of the read, so a failed send is passed back to
    // the caller.
    case readInlet:
        return sendValue(SendReason::read, state);
    default:
        return false;
    }
}

// The reason is ignored: each kind of send gives the same float. The snapped number is not stored
// back. With 80 stored and the range narrowed to 0 to 50, this sends 50 but leaves 80 in place.
bool BaseRotaryOperator::sendValue(SendReason, dataflow::CallState& state)
{
    const auto r = range->getRange();
    const double snapped = snapToInterval(value->getValue(), r.minimum, r.maximum, r.interval);
    return getOutlet(0)->sendFloat(snapped, state);
}

void BaseRotaryOperator::addFillStartDefault(AttrDouble& trackFillStart, std::function<double()> start)
{
    addPersistablePart(std::make_unique<SetFillStartDefault>(trackFillStart, std::move(start)));
}

//==============================================================================
RotaryOperator::RotaryOperator(int id, int serial, operators::TypeId type, Operator* parent,
                               const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : BaseRotaryOperator(id, serial, type, parent, common, refresh)
{
    using namespace panel;
    addSize(*this, "trackRadius", 28.0);
    addSize(*this, "trackWidth", 2.0);
    addColour(*this, "trackColour", 0xff455a64);
    addSize(*this, "trackFillWidth", 4.0);
    addColour(*this, "trackFillColour", 0xff1976d2);
    addSize(*this, "dialRadius", 24.0);
    addSize(*this, "borderWidth", 2.0);
    addColour(*this, "borderColour", 0xff505050);
    addColour(*this, "dialColour", 0xfffafafa);
    addSize(*this, "notchStartRadius", 9.0);
    addSize(*this, "notchEndRadius", 22.0);
    addSize(*this, "notchWidth", 5.0);
    addColour(*this, "notchColour", 0xff1976d2);
    trackFillStart = addSync(*this, "trackFillStart", std::make_unique<AttrDouble>(0.0));
    // Reads "default" when a document is loaded, not here. Without a load the fill start stays at
    // 0.
    addFillStartDefault(*trackFillStart, [this] { return getDefault().getValue(); });
}

int RotaryOperator::accept(OperatorVisitor& visitor)
{
    // Each kind needs its own override, because the static type of *this selects the visitor's
    // overload.
    return visitor.visit(*this);
}

//==============================================================================
SliderOperator::SliderOperator(int id, int serial, operators::TypeId type, Operator* parent,
                               const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : BaseRotaryOperator(id, serial, type, parent, common, refresh)
{
    using namespace panel;
    addOrientation(*this);
    addSize(*this, "borderWidth", 1.0);
    addColour(*this, "borderColour", 0x00000000);
    addSize(*this, "trackRadius", 5.0);
    addSize(*this, "trackSize", 16.0, 0.0, 109990.0);
    addColour(*this, "trackColour", 0xff808080);
    addColour(*this, "fillColour", 0xff0288d1);
    addSize(*this, "thumbMainSize", 30.0);
    addSize(*this, "thumbCrossSize", 30.0);
    addSize(*this, "thumbRadius", 15.0);
    addColour(*this, "thumbColour", 0xff1976d2);
    // Needs explicit bounds that reach below zero, since the initial value is itself negative.
    addSize(*this, "thumbTrim", -1.0, -999.0, 999.0);
    trackFillStart = addSync(*this, "trackFillStart", std::make_unique<AttrDouble>(0.0));
    // Unlike the rotary, this follows the range: a document with a range of -10 to 10 and no
    // stored fill start fills from -10.
    addFillStartDefault(*trackFillStart, [this] { return getRange().getRange().minimum; });
}

int SliderOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

//==============================================================================
NumericValueOperator::NumericValueOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                           const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : BaseRotaryOperator(id, serial, type, parent, common, refresh)
{
    using namespace panel;
    addSize(*this, "radius", 2.0);
    addSize(*this, "borderWidth", 1.0);
    addColour(*this, "borderColour", 0xff808080);
    addColour(*this, "backgroundColour", 0xffb1bbc0);
    addFontSize(*this, 14.0);
    addFontStyle(*this);
    addColour(*this, "fontColour", 0xff404040);
    addJustification(*this);
    // Has no effect on the outlet: sendValue does not consult it, so the float sent is not rounded
    // to this number of places.
    addSync(*this, "numDecimalPlaces", std::make_unique<CnAttrInt>(0, -1, 32));
    addText(*this, "suffix", {});
}

int NumericValueOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}
