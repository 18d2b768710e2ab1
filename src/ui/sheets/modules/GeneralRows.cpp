/*
 * Supplies the rows that module sheets share: name, type, info, event state and order, and the
 * bounds on the graph and on the panel. Controllers read live attributes or processor orders and
 * refresh their row when these broadcast. Edits go the other way as undoable actions, after a
 * check that the operator can still be found in the patch, because a sheet may stay open after its
 * module is gone. Bounds edits are wrapped so that the patch or the dashboard is notified along
 * with the change. The panel group also adds and removes its own bounds rows as the control is
 * shown or hidden.
 */
#include "ui/sheets/modules/GeneralRows.h"

#include "core/runtime/GraphOrder.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patch/settings/RackSettings.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/SetAreaAction.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/AttributeController.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

// The sheets test their own copies of these bits against the flags the operator returns. If the
// two sets drift apart the build stops here, instead of the rows silently testing the wrong bit.
static_assert(int(modulekind::eventSource) == int(Operator::eventSource) &&
                  int(modulekind::setupEvent) == int(Operator::setupEvent) &&
                  int(modulekind::freeHeight) == int(Operator::freeHeight),
              "the sheets read the operator's own kind bits");

int modulekind::getKindFlags(const Operator& op)
{
    return op.kindFlags();
}

namespace
{
std::unique_ptr<juce::TextEditor> newTextEditor()
{
    return std::unique_ptr<juce::TextEditor>(makeStyledTextEditor());
}

std::unique_ptr<TextProperty> makeFixedTextRow(const juce::String& label, const juce::String& text)
{
    return std::make_unique<TextProperty>(label, 1,
                                          std::make_unique<TextProperty::FixedStringController>(text),
                                          newTextEditor(), TextProperty::Access::readOnly);
}

/** Name and info rows: a changed text is one undoable action of its own, never melded. */
class ModuleTextController : public TextProperty::Controller, private AttributeRelay::Listener
{
public:
    using MakeAction = std::shared_ptr<AbstractAction> (*)(Patch&, int, const juce::String&);

    // The action maker is a plain function pointer, which lets one controller serve both the name
    // and the info text. The attribute belongs to the operator; the id is kept beside it so that
    // the operator can be looked up again before an edit.
    ModuleTextController(Patch& patch, ActionHandler& handler, int operatorId, AttrString& attribute,
                         MakeAction makeAction)
        : patch(patch), handler(handler), operatorId(operatorId), attribute(attribute), makeAction(makeAction)
    {
        relay.add(attribute);
    }

    juce::String getValue() const override { return attribute.getValue(); }

    void setValue(const juce::String& text) override
    {
        // The lookup has to come first: when the operator is gone, the short circuit keeps the
        // attribute reference from being read. Text equal to the stored one performs nothing, so
        // leaving the field unchanged adds no undo step.
        if (patch.findOperator(operatorId) == nullptr || text == attribute.getValue())
            return;
        handler.performAction(makeAction(patch, operatorId, text), false);
    }

private:
    void attributeChanged(PersistableAttribute&) override { broadcastOnMessageThread(*this); }

    Patch& patch;
    ActionHandler& handler;
    const int operatorId;
    AttrString& attribute;
    const MakeAction makeAction;
    AttributeRelay relay{*this};
};

/** Where the operator stands in one of the processor's orders: "-" when it has no place. */
class EventOrderController : public TextProperty::Controller, private Broadcaster::Listener
{
public:
    // The order may be null. Then nothing is registered, the position stays -1 and the row reads
    // "-" for as long as it exists. Otherwise the order must outlive this controller, whose
    // destructor unregisters from it.
    EventOrderController(int operatorId, graph::Order* order) : operatorId(operatorId), order(order)
    {
        if (order != nullptr)
        {
            order->addListener(this);
            position = order->getPosition(operatorId);
        }
    }

    ~EventOrderController() override
    {
        if (order != nullptr)
            order->removeListener(this);
    }

    juce::String getValue() const override
    {
        // Positions count as valid from 0, so the first place shows "0" and only a negative one
        // shows "-".
        return position < 0 ? juce::String("-") : juce::String(position);
    }

private:
    void broadcasterChanged(Broadcaster&) override
    {
        // No null test is needed, since this is registered as a listener only with a real order.
        // The order announces changes that may concern other operators, so the row is refreshed
        // only when its own place moved: from 4 to 5 broadcasts, 4 to 4 does not.
        const int now = order->getPosition(operatorId);
        if (now == position)
            return;
        position = now;
        broadcast();
    }

    const int operatorId;
    graph::Order* const order;
    int position = -1;
};

/** One component of a rectangle attribute: truncated, clamped, one melding action only when it changes. */
class BoundsSpinnerController : public AttributeController<SpinnerProperty::Controller, AreaAttribute>
{
public:
    BoundsSpinnerController(ActionHandler& handler, std::shared_ptr<Accessor<AreaAttribute>> accessor,
                            int component, Broadcaster& notified)
        : AttributeController(handler, std::move(accessor)), component(component), notified(notified)
    {
        relay.add(*attribute);
    }

    void setValue(double x) override
    {
        if (!sheetrows::isReachable(*accessor))
            return;
        // The whole old rectangle is kept, both as the base for the one component that changes and
        // as the state that undo restores.
        const auto old = attribute->getBounds();
        // The limits come from the subclass through the virtual getters. With a graph width whose
        // minimum is 10, an entry of 7.9 becomes 10; with an X range of -20000 to 20000, 12.7
        // becomes 12.
        const int v = attributecontrol::toInt(x, (int)getMinimum(), (int)getMaximum());
        auto changed = old;
        switch (component)
        {
        case 0:
            changed.setX(v);
            break;
        case 1:
            changed.setY(v);
            break;
        case 2:
            changed.setWidth(v);
            break;
        default:
            changed.setHeight(v);
            break;
        }
        // Compared after rounding and clamping, so entering 12.7 where the value is already 12
        // performs nothing and leaves the undo history alone.
        if (changed == old)
            return;
        // Passing true lets successive spinner steps meld into one undo step, unlike the name and
        // info texts, which pass false.
        handler.performAction(makeNotifyAction(notified, makeSetAreaAction(accessor, old, changed)), true);
    }

    double getValue() override
    {
        const auto r = attribute->getBounds();
        const int values[] = {r.getX(), r.getY(), r.getWidth(), r.getHeight()};
        return values[juce::jlimit(0, 3, component)];
    }

protected:
    const int component;
    Broadcaster& notified;
};

// Bounds on the graph. The patch is the broadcaster notified, and the limits depend on the
// component, the operator's kind and the grid setting.
class GraphBoundsSpinnerController : public BoundsSpinnerController
{
public:
    GraphBoundsSpinnerController(ActionHandler& handler, std::shared_ptr<Accessor<AreaAttribute>> accessor,
                                 int component, Patch& patch, GraphBoundsLimits limits)
        : BoundsSpinnerController(handler, std::move(accessor), component, patch), limits(limits)
    {
    }

    double getMinimum() override { return limits.getMinimum(component); }
    double getMaximum() override { return limits.getMaximum(component); }

private:
    const GraphBoundsLimits limits;
};

class PanelBoundsSpinnerController : public BoundsSpinnerController
{
public:
    using BoundsSpinnerController::BoundsSpinnerController;

    double getMinimum() override { return 0.0; }
    double getMaximum() override { return 16000.0; }
};

std::unique_ptr<SpinnerProperty> makeSpinnerRow(const juce::String& label,
                                                std::unique_ptr<SpinnerProperty::Controller> controller)
{
    return std::make_unique<SpinnerProperty>(label, 1, std::move(controller),
                                             component::makeStandardSpinner());
}
} // namespace

// X and Y may be negative. The smallest width, and the smallest height where that is free, is 10
// with snapping on and 1 with it off. Without the free height bit the minimum is 30, which is also
// the maximum, so any height entered ends up as 30.
int GraphBoundsLimits::getMinimum(int component) const
{
    const int minimumWidth = rack.isSnapToGrid() ? 10 : 1;
    switch (component)
    {
    case 0:
    case 1:
        return -20000;
    case 2:
        return minimumWidth;
    default:
        return (kindFlags & modulekind::freeHeight) != 0 ? minimumWidth : 30;
    }
}

// Must test the same kind bit as getMinimum(). If only one of them did, a fixed height could get a
// range other than 30 to 30.
int GraphBoundsLimits::getMaximum(int component) const
{
    switch (component)
    {
    case 0:
    case 1:
        return 20000;
    case 2:
        return 4000;
    default:
        return (kindFlags & modulekind::freeHeight) != 0 ? 4000 : 30;
    }
}

void addGeneralRows(PropertiesDisplay::Group& group, Operator& op, ModuleSheetEditor& editor)
{
    group.addProperty(std::make_unique<TextProperty>(
        "Name", 1,
        std::make_unique<ModuleTextController>(editor.getPatch(), editor.getActionHandler(), op.getId(),
                                               *op.getNameAttribute(), &makeRenameModuleAction),
        newTextEditor(), TextProperty::Access::editable));
    group.addProperty(makeFixedTextRow("Type", operators::getLongName(op.getType())));
}

// Takes an id instead of an operator and adds no row when the patch has no such operator.
void addOperatorInfoRow(PropertiesDisplay::Group& group, Patch& patch, int operatorId, ActionHandler& handler)
{
    auto* op = patch.findOperator(operatorId);
    if (op == nullptr)
        return;
    group.addProperty(std::make_unique<TextProperty>(
        "Info", 1,
        std::make_unique<ModuleTextController>(patch, handler, operatorId, *op->getInfoAttribute(),
                                               &makeSetModuleInfoAction),
        newTextEditor(), TextProperty::Access::editable, TextProperty::Mode::multiLine));
}

void addEventRows(PropertiesDisplay::Group& group, Operator& op, ModuleSheetEditor& editor)
{
    const int kind = modulekind::getKindFlags(op);
    // The cast also yields null when "setupEvent" exists with another type. Only a real AttrBool
    // gets a tick box; otherwise the row is fixed text taken from the operator's kind bits.
    const bool hasSetupAttribute = dynamic_cast<AttrBool*>(op.findPersistable("setupEvent")) != nullptr;

    if (hasSetupAttribute)
    {
        OperatorAttributeAccessorFactory accessors(editor.getPatch(), op.getId());
        group.addProperty(std::make_unique<BoolProperty>(
            "Setup Event", 1,
            std::make_unique<BoolAttributeController>(accessors.create<AttrBool>("setupEvent"),
                                                      SyncNotification(editor.getAttributeSubscriptions()),
                                                      editor.getActionHandler())));
    }
    else
    {
        group.addProperty(
            makeFixedTextRow("Setup Event", (kind & modulekind::setupEvent) != 0 ? "yes" : "no"));
    }

    // Captures by reference, which is fine because it is called only within this function. The
    // order may be null; the controller then shows "-".
    auto orderRow = [&](const juce::String& label, graph::Order* order)
    {
        return std::make_unique<TextProperty>(label, 1,
                                              std::make_unique<EventOrderController>(op.getId(), order),
                                              newTextEditor(), TextProperty::Access::readOnly);
    };

    // An operator with the attribute gets this row even while the box is unticked, since ticking
    // it later adds no row. Until the operator has a place in the setup order, the row reads "-".
    if (hasSetupAttribute || (kind & modulekind::setupEvent) != 0)
        group.addProperty(orderRow("Setup Order", editor.getSetupOrder()));
    group.addProperty(makeFixedTextRow("Event Source", (kind & modulekind::eventSource) != 0 ? "yes" : "no"));
    group.addProperty(orderRow("Event Order", editor.getEventOrder()));
}

std::unique_ptr<SpinnerProperty> makeGraphBoundsProperty(Operator& op, ModuleSheetEditor& editor,
                                                         const juce::String& label, int component)
{
    OperatorAttributeAccessorFactory accessors(editor.getPatch(), op.getId());
    return makeSpinnerRow(label,
                          std::make_unique<GraphBoundsSpinnerController>(
                              editor.getActionHandler(), accessors.create<AreaAttribute>("graphBounds"),
                              component, editor.getPatch(),
                              GraphBoundsLimits(editor.getRackSettings(), modulekind::getKindFlags(op))));
}

// Differs from the graph version in more than its range: it edits "PanelBounds" and notifies the
// dashboard's broadcaster instead of the patch. The component counts 0 to 3 for X, Y, width and
// height, and the label has to agree with it.
std::unique_ptr<SpinnerProperty> makePanelBoundsProperty(ModuleSheetEditor& editor, Operator& op,
                                                         const juce::String& label, int component)
{
    OperatorAttributeAccessorFactory accessors(editor.getPatch(), op.getId());
    return makeSpinnerRow(
        label, std::make_unique<PanelBoundsSpinnerController>(editor.getActionHandler(),
                                                              accessors.create<AreaAttribute>("PanelBounds"),
                                                              component, editor.getDashboardChange()));
}

//==============================================================================
/** "Show": ticking puts the control at a free place of its level, in the same undo step. */
class PanelPropertiesGroup::ShowOnPanelController
    : public AttributeController<BoolProperty::Controller, AttrBool>
{
public:
    ShowOnPanelController(ModuleSheetEditor& editor, Operator& op)
        : AttributeController(editor.getActionHandler(),
                              OperatorAttributeAccessorFactory(editor.getPatch(), op.getId())
                                  .create<AttrBool>("ShowUiOnPanel")),
          editor(editor), op(op), panelBounds(OperatorAttributeAccessorFactory(editor.getPatch(), op.getId())
                                                  .create<AreaAttribute>("PanelBounds"))
    {
        relay.add(*attribute);
    }

    bool getValue() override { return attribute->getValue(); }

    void setValue(bool shown) override
    {
        // Both attributes are checked because a single step may write both; with either out of
        // reach nothing is performed.
        if (!sheetrows::isReachable(*accessor) || !sheetrows::isReachable(*panelBounds))
            return;
        auto step = std::make_shared<CompoundAction>();
        step->add(makeNotifyAction(editor.getDashboardChange(), attribute::SetValueAction<AttrBool>::make(
                                                                    attribute->getValue(), shown, accessor)));
        // Only the position changes: a control of 120 by 40 keeps that size at its new place. The
        // free place is searched for while the step is being built, before the control counts as
        // shown. Hiding leaves the bounds as they are.
        if (shown)
        {
            auto* area = panelBounds->get();
            const auto old = area->getBounds();
            step->add(makeSetAreaAction(panelBounds, old,
                                        old.withPosition(op.findFreePanelPosition(editor.getPatch()))));
        }
        handler.performAction(step, false);
    }

private:
    ModuleSheetEditor& editor;
    Operator& op;
    std::shared_ptr<Accessor<AreaAttribute>> panelBounds;
};

// The initialiser of show uses the member editor, so editor has to be declared before show in the
// class.
PanelPropertiesGroup::PanelPropertiesGroup(ModuleProperties& sheet, Operator& op)
    : editor(sheet.getModuleEditor()), op(op), group(*sheet.addGroup("Panel")),
      show(*OperatorAttributeAccessorFactory(editor.getPatch(), op.getId())
                .create<AttrBool>("ShowUiOnPanel")
                ->get())
{
    group.addProperty(
        std::make_unique<BoolProperty>("Show", 1, std::make_unique<ShowOnPanelController>(editor, op)));
    // Run once by hand, because no change is announced for the state the sheet opens with. Without
    // it a control already on the panel would have no bounds rows until it was next toggled.
    applyRowsRule();
    group.broadcast();
    relay.add(show);
}

PanelPropertiesGroup::~PanelPropertiesGroup() = default;

// Reached through the attribute and not from the tick box, so undo and redo of "Show" add or
// remove the rows as well.
void PanelPropertiesGroup::attributeChanged(PersistableAttribute&)
{
    applyRowsRule();
    group.broadcast();
}

void PanelPropertiesGroup::applyRowsRule()
{
    if (show.getValue())
    {
        static const char* const labels[] = {"X", "Y", "Width", "Height"};
        for (int component = 0; component < 4; ++component)
        {
            // Rows that are already there are skipped, so a repeated change to "shown" adds no
            // duplicates.
            if (boundsRows[(size_t)component] != nullptr)
                continue;
            auto row = makePanelBoundsProperty(editor, op, labels[component], component);
            // The raw pointer must be noted before the move, which leaves row empty. The group
            // owns the row from then on, and the array only remembers which one to remove.
            boundsRows[(size_t)component] = row.get();
            group.addProperty(std::move(row));
        }
        return;
    }

    // Iterates by reference so that the null lands in the array itself. A pointer left behind
    // would make the next show skip that row as already present.
    for (auto*& row : boundsRows)
    {
        group.removeProperty(row);
        row = nullptr;
    }
}
