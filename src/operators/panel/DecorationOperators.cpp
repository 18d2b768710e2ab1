/*
 * Sets up text labels, rectangles and a lamp through their attributes, pins and drawing flags. The
 * graph texts and the rectangle add no pins here. A panel text passes a received string through
 * the message queue to a proxy tied to its text attribute, with the operator's serial as the
 * common key, while the lamp keeps its state in one atomic flag. Single-line and multi-line
 * classes differ in the flag they give their base constructor and in accept().
 */
#include "operators/panel/DecorationOperators.h"

#include "foundation/queues/MessageQueue.h"
#include "operators/panel/PanelAttributes.h"
#include "operators/panel/TextUiEventProxy.h"
#include "patch/pins/Pins.h"
#include "patch/operators/SubComponentFactory.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace
{

constexpr int stringKind = 3; // the kind numbers of vm::makeTypeMatcher

// Shared by the graph and panel texts, which pass their own size and colour. Only single-line
// texts get a justification attribute, and it is registered between the font style and the colour.
void addTextStyle(Operator& op, double fontSize, std::uint32_t colour, bool singleLine)
{
    panel::addFontSize(op, fontSize);
    panel::addFontStyle(op);
    if (singleLine)
        panel::addJustification(op);
    panel::addColour(op, "textColour", colour);
}

} // namespace

//==============================================================================
GraphTextOperator::GraphTextOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                     const CommonOpObjs& common, bool singleLine)
    : Operator(id, serial, type, parent, common)
{
    text = panel::addText(*this, "text", {});
    addTextStyle(*this, 14.0, 0xffffffff, singleLine);
    getPropertiesSettings()->addDefaultOpenGroup("Style");
    setRuntimeFlags(getRuntimeFlags() | ownGraphLayer);
    // Clears just these two bits and keeps the other graph flags, so the text appears without a
    // header band or an outline.
    setGraphFlags(getGraphFlags() & ~(drawsHeaderBand | drawsOutline));
}

GraphMultiLineText::GraphMultiLineText(int id, int serial, operators::TypeId type, Operator* parent,
                                       const CommonOpObjs& common)
    : GraphTextOperator(id, serial, type, parent, common, false)
{
}

// Repeated in each concrete class on purpose: only there does *this have the concrete type that
// selects the matching visit() overload.
int GraphMultiLineText::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

GraphSingleLineText::GraphSingleLineText(int id, int serial, operators::TypeId type, Operator* parent,
                                         const CommonOpObjs& common)
    : GraphTextOperator(id, serial, type, parent, common, true)
{
}

int GraphSingleLineText::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

//==============================================================================
PanelTextOperator::PanelTextOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                     const CommonOpObjs& common, ui::MessageQueue& queueToUse,
                                     bool singleLine)
    : UiOperator(id, serial, type, parent, common), queue(queueToUse)
{
    text = panel::addText(*this, "text", {});
    addTextStyle(*this, 12.5, 0xff404040, singleLine);
    getInlets()->addPin(0, "text", Pins::data, false);
    addInletMatcher(0, "text", vm::makeTypeMatcher(stringKind));
    // Comes after text is assigned, since the proxy takes a reference to it. The queue and serial
    // must be the ones doReceive() posts with, or the posted text would not find this proxy.
    proxy = std::make_unique<TextUiEventProxy>(queue, serial, *text);
}

// Defined here, where the included header makes TextUiEventProxy complete, as destroying the proxy
// requires.
PanelTextOperator::~PanelTextOperator() = default;

// Leaves the text attribute alone and only posts the bytes, so the change of the displayed text
// happens on the proxy's side of the queue.
bool PanelTextOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState&)
{
    // The cast gives null for a value that is not a string, and the test below then refuses it
    // with false.
    const auto* string = vm::objectCast<vm::StringObj>(received);
    if (inlet != 0 || string == nullptr)
        return false;

    // The extra byte takes in the terminating zero: "abc" has length 3 and posts 4 bytes.
    queue.post(getSerial(), string->getBytes(), string->getLength() + 1);
    return true;
}

PanelMultiLineText::PanelMultiLineText(int id, int serial, operators::TypeId type, Operator* parent,
                                       const CommonOpObjs& common, ui::MessageQueue& queue)
    : PanelTextOperator(id, serial, type, parent, common, queue, false)
{
}

int PanelMultiLineText::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

PanelSingleLineText::PanelSingleLineText(int id, int serial, operators::TypeId type, Operator* parent,
                                         const CommonOpObjs& common, ui::MessageQueue& queue)
    : PanelTextOperator(id, serial, type, parent, common, queue, true)
{
}

int PanelSingleLineText::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

//==============================================================================
UiRect::UiRect(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : UiOperator(id, serial, type, parent, common)
{
    using namespace panel;
    addFlag(*this, "fill", true);
    addColour(*this, "fillColour", 0xff1976d2);
    addFlag(*this, "stroke", false);
    addColour(*this, "strokeColour", 0xff202020);
    addSize(*this, "strokeWidth", 0.0);
    addSize(*this, "radius", 0.0);

    // One class serves two type numbers. Only the graph kind gets its own layer and loses the
    // header band and outline; the other keeps the flags its base class set.
    if (type == graphTypeId)
    {
        setRuntimeFlags(getRuntimeFlags() | ownGraphLayer);
        setGraphFlags(getGraphFlags() & ~(drawsHeaderBand | drawsOutline));
    }
}

int UiRect::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

//==============================================================================
LedModule::LedModule(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : UiOperator(id, serial, type, parent, common)
{
    using namespace panel;
    addSize(*this, "radius", 15.0);
    addSize(*this, "borderWidth", 1.0);
    addColour(*this, "borderColour", 0xff455a64);
    addColour(*this, "offColour", 0xffa0a0a0);
    addColour(*this, "onColour", 0xff388e3c);
    getInlets()->addPin(0, "on", Pins::data, false);
    addInletMatcher(0, "on", vm::makeAutoBooleanMatcher());
}

int LedModule::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

// The lamp only takes in a state and sends nothing on. An unknown inlet answers false and leaves
// the lamp as it was.
bool LedModule::doReceive(int inlet, const vm::Object* received, dataflow::CallState&)
{
    if (inlet != 0)
        return false;
    // Relaxed order is enough because the flag stands alone: no other data is published along with
    // it.
    lit.store(vm::toBool(received), std::memory_order_relaxed);
    return true;
}

// Puts the lamp out, so that a state from an earlier run does not linger.
void LedModule::resetRunState()
{
    lit.store(false, std::memory_order_relaxed);
}
