/*
 * Connects panel rows to operator attributes. Getters read through references resolved in the
 * constructor, while an edit becomes an undoable step holding an accessor. Every edit first asks
 * whether its accessor still reaches the operator, and stops there if it does not. Changes travel
 * back from the attribute through the relay to attributeChanged, which broadcasts on the message
 * thread so that the row reads its getters again. The dragged number differs from the rest: it
 * writes the attribute directly during the gesture and hands a finished step to the history at the
 * end.
 */
#include "ui/sheets/panel/PanelValueControllers.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/WrapperAction.h"
#include "mappings/base/Range.h"
#include "patch/operators/AccessOpAsType.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/ArrayAttributeActions.h"
#include "values/actions/BitgridActions.h"
#include "values/actions/SetStringAttributeAction.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/TypedAttributes.h"
#include "values/grids/Bitgrid.h"
#include "widgets/properties/AttributeController.h"
#include "widgets/properties/Notification.h"

namespace
{
// The factory is a temporary that is gone when this returns, so the accessor must stand on its
// own; callers keep it both to test reachability and to build undo steps.
template <typename T>
std::shared_ptr<Accessor<T>> accessorOf(const PatchLookup& patch, int operatorId, const juce::String& name)
{
    return OperatorAttributeAccessorFactory(patch, operatorId).create<T>(name);
}

/** The operator's signal, unless it has left the patch: then there is nobody to tell. */
void signal(const SignalAccessor& receiver)
{
    if (sheetrows::isReachable(*receiver))
        receiver->get()->receiveSignal();
}
} // namespace

SignalAccessor makeSignalAccessor(const PatchLookup& patch, int operatorId)
{
    return std::make_shared<patch::AccessOpAsType<signals::SignalReceiver>>(patch, operatorId);
}

// The value and range references are taken once, here. The range's accessor is dropped straight
// away, so the reachability checks of later edits go through valueAccessor. That member has to
// stay declared before value, because members initialise in declaration order and value is read
// out of it.
DraggedValueController::DraggedValueController(const PatchLookup& patch, int operatorId,
                                               const juce::String& valueName, const juce::String& rangeName,
                                               ActionHandler& handler, AttributeSubscriptions& subscriptions)
    : handler(handler), valueAccessor(accessorOf<AttrDouble>(patch, operatorId, valueName)),
      receiver(makeSignalAccessor(patch, operatorId)), value(*valueAccessor->get()),
      range(*accessorOf<controller::Range>(patch, operatorId, rangeName)->get())
{
    // The audio thread and mappings move both, so they are heard on the message thread.
    relay.addAsync(value, subscriptions);
    relay.addAsync(range, subscriptions);
}

DraggedValueController::~DraggedValueController() = default;

// Leaves no undo step behind: between beginChange and endChange the history knows nothing of the
// values written here.
void DraggedValueController::setValue(double x)
{
    if (!sheetrows::isReachable(*valueAccessor))
        return;

    // The attribute's store is one atomic write with a full fence; it notifies only on a change
    // (a NaN never equals anything, so it always counts as one).
    value.setValue(x);
    signal(receiver);
}

// Relies on beginChange having stored the start. A drag from 0.2 through 0.4 to 0.5 records one
// step from 0.2 to 0.5; a drag that comes back to exactly 0.2 records nothing, though its values
// were written and signalled on the way.
void DraggedValueController::endChange(double x)
{
    if (x == startValue || !sheetrows::isReachable(*valueAccessor))
        return;

    // The value is already in place: the step is only recorded.
    handler.addToHistory(
        makeSignallingAction(attribute::SetValueAction<AttrDouble>::make(startValue, x, valueAccessor),
                             receiver),
        true);
}

double DraggedValueController::getValue()
{
    return value.getValue();
}

// Each of the three range getters asks for the range afresh, so a change between two calls can mix
// old and new limits until the row reads them again.
double DraggedValueController::getMinimum()
{
    return range.getRange().minimum;
}

double DraggedValueController::getMaximum()
{
    return range.getRange().maximum;
}

double DraggedValueController::getInterval()
{
    return range.getRange().interval;
}

// Value and range share this handler and the argument is ignored, so listeners are not told which
// one moved and have to read everything again.
void DraggedValueController::attributeChanged(PersistableAttribute&)
{
    broadcastOnMessageThread(*this);
}

RotaryValueController::RotaryValueController(const PatchLookup& patch, int operatorId, ActionHandler& handler,
                                             AttributeSubscriptions& subscriptions)
    : DraggedValueController(patch, operatorId, "value", "range", handler, subscriptions),
      defaultValue(*accessorOf<AttrDouble>(patch, operatorId, "default")->get())
{
    // The relay belongs to the base class, which is complete by now; joining it means a new
    // default reaches the same attributeChanged as the value and the range.
    getRelay().add(defaultValue);
}

RotaryValueController::~RotaryValueController() = default;

double RotaryValueController::getDefaultValue()
{
    return defaultValue.getValue();
}

// The axis picks both names together, so Axis::y resolves "y" with "rangeY"; a mismatch would
// bound one axis by the limits of the other.
XyAxisController::XyAxisController(const PatchLookup& patch, int operatorId, Axis axis,
                                   ActionHandler& handler, AttributeSubscriptions& subscriptions)
    : DraggedValueController(patch, operatorId, axis == Axis::x ? "x" : "y",
                             axis == Axis::x ? "rangeX" : "rangeY", handler, subscriptions)
{
}

ComboValueController::ComboValueController(const PatchLookup& patch, int operatorId, Broadcaster& optionList,
                                           std::function<std::vector<juce::String>()> readOptions,
                                           ActionHandler& handler, AttributeSubscriptions& subscriptions)
    : handler(handler), accessor(accessorOf<AttrInt>(patch, operatorId, "value")), value(*accessor->get()),
      optionList(optionList), readOptions(std::move(readOptions)),
      receiver(makeSignalAccessor(patch, operatorId))
{
    relay.addAsync(value, subscriptions);
    // Filled before listening starts, so getItems has its answer without waiting for a first
    // broadcast.
    rebuildItems();
    optionList.addListener(this);
}

ComboValueController::~ComboValueController()
{
    // The list lives longer than this object and would otherwise call a destroyed listener at its
    // next broadcast.
    optionList.removeListener(this);
}

int ComboValueController::getSelectedItem() const
{
    return value.getValue();
}

void ComboValueController::setSelectedItem(int itemId)
{
    if (!sheetrows::isReachable(*accessor))
        return;

    // The current value is read before the action runs, since that is what undoing puts back: with
    // item 0 selected, choosing item 2 makes a step from 0 to 2.
    handler.performAction(
        makeSignallingAction(attribute::SetValueAction<AttrInt>::make(value.getValue(), itemId, accessor),
                             receiver),
        false);
}

void ComboValueController::attributeChanged(PersistableAttribute&)
{
    broadcastOnMessageThread(*this);
}

void ComboValueController::rebuildItems()
{
    // Runs again at each broadcast, so without the clear the old items would stay in front of the
    // new ones with the same ids. Three options get the ids 0, 1 and 2.
    items.clear();
    const auto options = readOptions();
    for (size_t i = 0; i < options.size(); ++i)
        items.push_back(DropDown::Item::item(static_cast<int>(i), options[i]));
}

ArraySizeController::ArraySizeController(const PatchLookup& patch, int operatorId,
                                         const juce::String& arrayName, int maximum, ActionHandler& handler,
                                         AttributeSubscriptions& subscriptions)
    : handler(handler), accessor(accessorOf<attr::ArrayAttribute>(patch, operatorId, arrayName)),
      array(*accessor->get()), receiver(makeSignalAccessor(patch, operatorId)), maximum(maximum)
{
    // The table editor and the running operator resize it too.
    relay.addAsync(array, subscriptions);
}

ArraySizeController::~ArraySizeController() = default;

void ArraySizeController::setValue(double x)
{
    if (!sheetrows::isReachable(*accessor))
        return;

    // 12.9 becomes 12. The result is not compared with the current size, so an equal one still
    // performs a step.
    const int size = attributecontrol::toInt(x, 1, maximum);
    handler.performAction(makeSignallingAction(attr::makeSetArraySizeAction(accessor, size), receiver), true);
}

double ArraySizeController::getValue()
{
    return array.getSize();
}

void ArraySizeController::attributeChanged(PersistableAttribute&)
{
    broadcastOnMessageThread(*this);
}

BitsetDimensionController::BitsetDimensionController(const PatchLookup& patch, int operatorId,
                                                     Dimension dimension, ActionHandler& handler,
                                                     AttributeSubscriptions& subscriptions)
    : dimension(dimension), handler(handler), accessor(accessorOf<attr::Bitgrid>(patch, operatorId, "bits")),
      grid(*accessor->get()), receiver(makeSignalAccessor(patch, operatorId))
{
    relay.addAsync(grid, subscriptions);
}

BitsetDimensionController::~BitsetDimensionController() = default;

void BitsetDimensionController::setValue(double x)
{
    if (!sheetrows::isReachable(*accessor))
        return;

    const int n = attributecontrol::toInt(x, 1, 32);
    int rows = grid.getNumRows();
    int columns = grid.getNumColumns();
    // An alias to one of the two local counts, so one code path serves both dimensions. For a grid
    // of 4 rows and 8 columns, a columns value of 12.7 gives n = 12 and the action receives 4 and
    // 12. The grid itself stays untouched until the action runs.
    auto& changed = dimension == Dimension::columns ? columns : rows;
    if (n == changed)
        return;

    changed = n;
    handler.performAction(
        makeSignallingAction(attr::makeSetDimensionsAction(accessor, rows, columns), receiver), true);
}

double BitsetDimensionController::getValue()
{
    return dimension == Dimension::columns ? grid.getNumColumns() : grid.getNumRows();
}

void BitsetDimensionController::attributeChanged(PersistableAttribute&)
{
    broadcastOnMessageThread(*this);
}

ArgController::ArgController(const PatchLookup& patch, int inletOperatorId, ActionHandler& handler)
    : handler(handler), patch(patch), inletId(inletOperatorId),
      accessor(accessorOf<AttrString>(patch, inletOperatorId, "Arg")), arg(*accessor->get())
{
    relay.add(arg);
}

ArgController::~ArgController() = default;

juce::String ArgController::getValue() const
{
    return arg.getValue();
}

void ArgController::setValue(const juce::String& text)
{
    if (!sheetrows::isReachable(*accessor))
        return;

    auto step = std::make_shared<CompoundAction>();
    step->add(attribute::SetValueAction<AttrString>::make(arg.getValue(), text, accessor));
    // Built before anything is performed, so it sees the patch as it was before the edit. It may
    // come back null, and then the step sets "Arg" alone.
    if (auto fed = makeSetStringAttributeAction(inletId, text, patch))
        step->add(std::move(fed));
    handler.performAction(step, true);
}

void ArgController::attributeChanged(PersistableAttribute&)
{
    broadcastOnMessageThread(*this);
}
