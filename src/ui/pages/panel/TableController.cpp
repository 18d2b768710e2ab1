/*
 * Keeps a table widget and its operator's attributes in step. Attribute changes arrive in
 * attributeChanged(), which pushes just the part concerned to the widget. Edits and scrolling come
 * back through valuesEdited(), as an action, and viewChanged(), as a direct write. Tables sharing
 * a group are linked through their view attributes, not through each other's controllers. The play
 * position is outside this exchange and is polled in onFrame().
 */
#include "ui/pages/panel/TableController.h"

#include "mappings/base/Range.h"
#include "operators/panel/TableOperator.h"
#include "patch/operators/OperatorList.h"
#include "values/actions/ArrayAttributeActions.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"
#include "values/attributes/ViewTransform.h"

#include <vector>

namespace panel
{
namespace
{
// pushStyle() reads all of these. A style attribute missing from the list would be shown at first
// but not followed when it changes.
const char* const tableStyleNames[] = {"fillColour", "showRuler",       "rulerColour", "borderColour",
                                       "edgeColour", "oddColour",       "evenColour",  "highlightColour",
                                       "type",       "triggerOffColour"};

bool isTable(const Operator& op)
{
    return op.getType() == TableOperator::numericTypeId || op.getType() == TableOperator::booleanTypeId;
}
} // namespace

TableController::TableController(const PanelServices& s, TableOperator& op)
    : ControllerBase(s, op), tableOp(op),
      table(own(std::make_unique<TableComponent>(!op.isNumeric(), s.localMappings,
                                                 "module-" + juce::String(op.getId()), s.shortcuts))),
      range(find<controller::Range>("range")), buffer(find<attr::ArrayAttribute>("buffer")),
      view(find<ui::ViewTransform>("viewTransform"))
{
    // All four pushes come before any listener is attached, so the initial state cannot return as
    // an edit or a view change.
    pushRange();
    pushValues();
    pushStyle();
    pushView();

    relay.addAsync(buffer, s.subscriptions);
    relay.add(view);
    relay.addAsync(range, s.subscriptions);
    for (auto* name : tableStyleNames)
        relay.add(find<PersistableAttribute>(name));
    table->addListener(this);
    services.perFrame.addListener(this);
}

TableController::~TableController()
{
    services.perFrame.removeListener(this);
    table->removeListener(this);
}

void TableController::pushRange()
{
    const auto r = range.getRange();
    table->setMinimum(r.minimum);
    table->setMaximum(r.maximum);
    table->setInterval(r.interval);
}

void TableController::pushValues()
{
    const attr::ArrayAttribute::Snapshot snapshot(buffer);
    // The values are copied out of one snapshot, so the count and the elements belong to the same
    // state of the buffer. An empty buffer gives an empty vector.
    std::vector<double> values((size_t)snapshot.getCount());
    for (int i = 0; i < snapshot.getCount(); ++i)
        values[(size_t)i] = snapshot.get(i);
    table->setValues(values);
}

void TableController::pushStyle()
{
    auto colour = [this](const char* name) { return find<ColourProperty>(name).getColour(); };
    TableComponent::Style style;
    style.showRuler = find<AttrBool>("showRuler").getValue();
    style.fillColour = colour("fillColour");
    style.rulerColour = colour("rulerColour");
    style.borderColour = colour("borderColour");
    style.edgeColour = colour("edgeColour");
    style.oddColour = colour("oddColour");
    style.evenColour = colour("evenColour");
    style.type = find<AttrEnum>("type").getValue();
    style.triggerOffColour = colour("triggerOffColour");
    style.highlightColour = colour("highlightColour");
    table->setAppearance(style);
}

void TableController::pushView()
{
    table->setView(view.getScale(), view.getPosition());
}

void TableController::attributeChanged(PersistableAttribute& changed)
{
    // The sender is recognised by its address. Whatever is not the buffer, view or range must be a
    // style attribute, and the whole style is then rebuilt.
    if (&changed == &buffer)
        pushValues();
    else if (&changed == &view)
        pushView();
    else if (&changed == &range)
        pushRange();
    else
        pushStyle();
}

void TableController::valuesEdited(TableComponent&, const std::map<int, double>& changes)
{
    // The map yields its entries in ascending index order with one value per index. The lambda
    // below holds this vector by reference, so it is valid only while this method runs.
    std::vector<std::pair<int, double>> pairs(changes.begin(), changes.end());
    commit([&]() -> std::shared_ptr<AbstractAction>
           { return attr::makeSetArrayValueAction(accessor<attr::ArrayAttribute>("buffer"), pairs); },
           true);
}

void TableController::viewChanged(TableComponent&, double scale, double position)
{
    // Outside a patch nothing is stored, not even this table's own view.
    if (!isInPatch())
        return;

    view.set(scale, position);

    const auto group = find<AttrString>("group").getValue();
    // Without this return, all ungrouped tables on the level would match each other, as their
    // empty names are equal.
    if (group.isEmpty())
        return;

    for (auto* other : services.patch.getOperatorsIn(op.getParentId()))
    {
        // The type check keeps out other operators that may also have an attribute called "group".
        if (other == &op || !isTable(*other))
            continue;
        // A missing attribute and one of another type both give null here, and such a table is
        // skipped.
        auto* otherGroup = dynamic_cast<AttrString*>(other->findPersistable("group"));
        auto* otherView = dynamic_cast<ui::ViewTransform*>(other->findPersistable("viewTransform"));
        if (otherGroup != nullptr && otherView != nullptr && otherGroup->getValue() == group)
            otherView->set(scale, position);
    }
}

void TableController::onFrame()
{
    const int step = tableOp.getHighlightedStep();
    // Step 0 is a real step, so a negative number stands for no highlight: -1 clears it, 0 marks
    // the first step.
    table->setCurrentStep(step < 0 ? std::nullopt : std::optional<int>(step));
}

} // namespace panel
