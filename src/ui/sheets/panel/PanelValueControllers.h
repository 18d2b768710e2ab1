#pragma once

#include "foundation/notification/SignalReceiver.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include <memory>
#include <vector>

class ActionHandler;
class AttrDouble;
class AttrInt;
class AttrString;
class AttributeSubscriptions;
class PatchLookup;

namespace attr
{
class ArrayAttribute;
class Bitgrid;
} // namespace attr

namespace controller
{
class Range;
}

/*
    The controllers of the values that panel controls hold. Each names its
    operator by (patch, id) through accessors, so its edits find the operator
    again after a delete and undo; an edit made while the operator is not in
    the patch does nothing. Performing and undoing each edit signal the
    operator, which then sends its value from its next tick. Every controller
    broadcasts when what it shows changes, so its row reads it again. Message
    thread; the patch and the subscriptions must outlive the controllers.
*/

/** What a signalled edit reaches: the operator, looked up by id at each use. */
using SignalAccessor = std::shared_ptr<Accessor<signals::SignalReceiver>>;

/** A new signal accessor for the operator. */
SignalAccessor makeSignalAccessor(const PatchLookup& patch, int operatorId);

/**
    A number dragged live inside a range: every value of a drag goes into the
    attribute at once (one 64-bit store with a full fence) and signals the
    operator; the end of the drag records one signalled step from the start
    value through ActionHandler::addToHistory, melding with a quick earlier
    one, and nothing when the value ends where it started. The range is read
    under its lock at each query.
*/
class DraggedValueController : public HorizontalSliderProperty::Controller, private AttributeRelay::Listener
{
public:
    /** Resolves the value and the range at once (std::bad_cast when the operator lacks them). */
    DraggedValueController(const PatchLookup& patch, int operatorId, const juce::String& valueName,
                           const juce::String& rangeName, ActionHandler& handler,
                           AttributeSubscriptions& subscriptions);
    ~DraggedValueController() override;

    void beginChange(double current) override { startValue = current; }
    void setValue(double x) override;
    void endChange(double x) override;
    double getValue() override;
    double getMinimum() override;
    double getMaximum() override;
    double getInterval() override;

protected:
    AttributeRelay& getRelay() noexcept { return relay; }

private:
    void attributeChanged(PersistableAttribute&) override;

    ActionHandler& handler;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrDouble>> valueAccessor;
    SignalAccessor receiver;
    AttrDouble& value;
    controller::Range& range;
    double startValue = 0.0;
};

/** The "Value" of a dial, slider or number box: "value" inside "range"; the double-click default is
 * "default".
 */
class RotaryValueController : public DraggedValueController
{
public:
    RotaryValueController(const PatchLookup& patch, int operatorId, ActionHandler& handler,
                          AttributeSubscriptions& subscriptions);
    ~RotaryValueController() override;

    double getDefaultValue() override;

private:
    AttrDouble& defaultValue;
};

/** One axis of an XY pad: "x" inside "rangeX" or "y" inside "rangeY"; the double-click default is 0. */
class XyAxisController : public DraggedValueController
{
public:
    enum class Axis
    {
        x,
        y
    };

    XyAxisController(const PatchLookup& patch, int operatorId, Axis axis, ActionHandler& handler,
                     AttributeSubscriptions& subscriptions);

    double getDefaultValue() override { return 0.0; }
};

/**
    A drop-down's "value": one item per option of the operator's list, the
    option's index its id, rebuilt whenever the list broadcasts. Every choice
    performs one signalled step, never melded, even for the current item.
*/
class ComboValueController : public DropDownProperty::Controller,
                             private AttributeRelay::Listener,
                             private Broadcaster::Listener
{
public:
    /** The option list belongs to the operator, which outlives the sheet and so this controller. */
    ComboValueController(const PatchLookup& patch, int operatorId, Broadcaster& optionList,
                         std::function<std::vector<juce::String>()> readOptions, ActionHandler& handler,
                         AttributeSubscriptions& subscriptions);
    ~ComboValueController() override;

    std::vector<DropDown::Item> getItems() override { return items; }
    int getSelectedItem() const override;
    void setSelectedItem(int itemId) override;

private:
    void attributeChanged(PersistableAttribute&) override;
    void broadcasterChanged(Broadcaster&) override { rebuildItems(); }
    void rebuildItems();

    ActionHandler& handler;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrInt>> accessor;
    AttrInt& value;
    Broadcaster& optionList;
    std::function<std::vector<juce::String>()> readOptions;
    std::vector<DropDown::Item> items;
    SignalAccessor receiver;
};

/**
    A table's "Size": the number of elements of its array, 1 to the maximum.
    Each value (truncated toward zero) performs one signalled resize, melding
    with a quick earlier one, so a run of changes undoes to the size before
    the first.
*/
class ArraySizeController : public SpinnerProperty::Controller, private AttributeRelay::Listener
{
public:
    ArraySizeController(const PatchLookup& patch, int operatorId, const juce::String& arrayName, int maximum,
                        ActionHandler& handler, AttributeSubscriptions& subscriptions);
    ~ArraySizeController() override;

    void setValue(double x) override;
    double getValue() override;
    double getMinimum() override { return 1.0; }
    double getMaximum() override { return maximum; }

private:
    void attributeChanged(PersistableAttribute&) override;

    ActionHandler& handler;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<attr::ArrayAttribute>> accessor;
    attr::ArrayAttribute& array;
    SignalAccessor receiver;
    const int maximum;
};

/**
    "Rows" or "Columns" of a grid's "bits", 1 to 32. A value (truncated toward
    zero) equal to the current count does nothing; any other performs one
    signalled change of that dimension, the other kept, melding with a quick
    earlier one.
*/
class BitsetDimensionController : public SpinnerProperty::Controller, private AttributeRelay::Listener
{
public:
    enum class Dimension
    {
        rows = 0,
        columns = 1
    };

    BitsetDimensionController(const PatchLookup& patch, int operatorId, Dimension dimension,
                              ActionHandler& handler, AttributeSubscriptions& subscriptions);
    ~BitsetDimensionController() override;

    void setValue(double x) override;
    double getValue() override;
    double getMinimum() override { return 1.0; }
    double getMaximum() override { return 32.0; }

private:
    void attributeChanged(PersistableAttribute&) override;

    const Dimension dimension;
    ActionHandler& handler;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<attr::Bitgrid>> accessor;
    attr::Bitgrid& grid;
    SignalAccessor receiver;
};

/**
    The default of one macro argument: a data inlet module's "Arg". A changed
    text is one step, melding with a quick earlier one, that sets "Arg" and
    gives the text to every argument the inlet feeds that holds another.
*/
class ArgController : public TextProperty::Controller, private AttributeRelay::Listener
{
public:
    ArgController(const PatchLookup& patch, int inletOperatorId, ActionHandler& handler);
    ~ArgController() override;

    juce::String getValue() const override;
    void setValue(const juce::String& text) override;

private:
    void attributeChanged(PersistableAttribute&) override;

    ActionHandler& handler;
    const PatchLookup& patch;
    const int inletId;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrString>> accessor;
    AttrString& arg;
};
