/*
 * Builds the property sheet for a mapping's filter: drop-downs and sliders that edit the filter's
 * named settings with undo. kindOf() picks the kind of filter from the source and the sink; the
 * sheet adds the fixed rows for that kind, then the rows that depend on the current choice. A
 * row's controller changes the setting through an action or, during a drag, directly; a relay then
 * refreshes the row and, for watched choices, makes the sheet swap its dependent rows. The mapping
 * and the mappings object must outlive the sheet, as it holds references to them.
 */
#include "ui/mappings/FilterSheets.h"

#include "foundation/undo/Accessor.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/base/Actions.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/PodAttrBase.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/Properties.h"

#include <cmath>
#include <map>
#include <typeinfo>

namespace
{

using controller::ResponseType;

/** The filter kinds, chosen from the source's kind and the sink's responses as the filter factory does. */
enum class Kind
{
    numeric,
    numericActions,
    numericBoolean,
    numericTrigger,
    boolean,
    booleanActions,
    booleanNumeric,
    booleanTrigger,
    triggerActions,
    triggerBoolean,
    triggerNumeric,
    trigger,
    none
};

// The source kind picks the branch; inside it the first supported response wins, so the order
// decides for sinks that support several. A trigger source on a sink with boolean and trigger
// responses gives triggerBoolean, since boolean is asked before trigger.
Kind kindOf(const controller::Mapping& mapping)
{
    const auto& sink = mapping.getSink();
    const bool numeric = sink.supportsResponse(ResponseType::numeric);
    const bool actions = sink.supportsResponse(ResponseType::action);
    const bool trigger = sink.supportsResponse(ResponseType::trigger);
    const bool boolean = sink.supportsResponse(ResponseType::boolean);

    switch (mapping.getSource().getKind())
    {
    case controller::SourceKind::numeric:
        return numeric   ? Kind::numeric
               : actions ? Kind::numericActions
               : boolean ? Kind::numericBoolean
               : trigger ? Kind::numericTrigger
                         : Kind::none;
    case controller::SourceKind::boolean:
        return boolean   ? Kind::boolean
               : actions ? Kind::booleanActions
               : numeric ? Kind::booleanNumeric
               : trigger ? Kind::booleanTrigger
                         : Kind::none;
    case controller::SourceKind::trigger:
        // A trigger source prefers actions and asks for the plain trigger last, unlike the
        // branches above, which begin with their own kind.
        return actions   ? Kind::triggerActions
               : boolean ? Kind::triggerBoolean
               : numeric ? Kind::triggerNumeric
               : trigger ? Kind::trigger
                         : Kind::none;
    }
    return Kind::none;
}

/** Finds a filter setting again by the mapping's tags and the setting's name on every use. */
template <typename T>
class FilterAttrAccessor : public Accessor<T>
{
public:
    FilterAttrAccessor(ControllerMappings& m, const controller::Mapping& mapping, juce::String n)
        : mappings(m), source(mapping.getSourceTag()), sink(mapping.getSinkTag()), name(std::move(n))
    {
    }

    T* get() const override
    {
        // Both steps are checked: the mapping can have been removed since, and the setting must
        // exist under the name with type T. Failure throws, so callers may dereference the result
        // without a null test.
        if (auto* mapping = mappings.getMapping(mappings.indexOf(source, sink)))
            if (auto* setting = dynamic_cast<T*>(mapping->getFilter().findSetting(name)))
                return setting;

        throw std::bad_cast();
    }

private:
    ControllerMappings& mappings;
    // Held by value, so the accessor doesn't depend on one mapping object and still works in an
    // action undone after the mapping was removed and put back.
    const controller::Tag source, sink;
    const juce::String name;
};

/** What every row builder takes. */
struct RowContext
{
    ControllerMappings& mappings;
    controller::Mapping& mapping;
    ActionHandler& actions;
};

// Joins a drop-down to an enum setting. It reads through a reference looked up once, while its
// actions carry the accessor, which looks the setting up again on use.
class DropDownController : public DropDownProperty::Controller, private AttributeRelay::Listener
{
public:
    DropDownController(std::shared_ptr<FilterAttrAccessor<AttrEnum>> a, ActionHandler& h,
                       std::vector<DropDown::Item> i)
        : accessor(std::move(a)), attribute(*accessor->get()), handler(h), items(std::move(i))
    {
        relay.add(attribute);
    }

    std::vector<DropDown::Item> getItems() override { return items; }
    int getSelectedItem() const override { return attribute.getValue(); }
    void setSelectedItem(int id) override
    {
        // The attribute isn't written here: the action does it, and the relay then reports the
        // change, so the drop-down also follows an undo.
        handler.performAction(attribute::SetValueAction<AttrEnum>::make(attribute.getValue(), id, accessor),
                              false);
    }

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    std::shared_ptr<FilterAttrAccessor<AttrEnum>> accessor;
    AttrEnum& attribute;
    ActionHandler& handler;
    std::vector<DropDown::Item> items;
    // Last member, so it is destroyed first and can't report to a controller whose other members
    // are gone.
    AttributeRelay relay{*this};
};

/** A filter value over the sink's range: live while dragging, one undoable step at the end. */
class SliderController : public HorizontalSliderProperty::Controller, private AttributeRelay::Listener
{
public:
    SliderController(const controller::NumericResponse& r, std::shared_ptr<FilterAttrAccessor<AttrDouble>> a,
                     ActionHandler& h)
        : response(r), accessor(std::move(a)), attribute(*accessor->get()), handler(h)
    {
        relay.add(attribute);
    }

    // Kept as the value that undo goes back to, since the live changes overwrite the setting.
    void beginChange(double) override { startValue = attribute.getValue(); }

    void setValue(double v) override
    {
        // An equal value isn't written again; NaN compares unequal to everything and so is
        // written.
        const auto current = attribute.getValue();
        if (v != current || std::isnan(v) || std::isnan(current))
            attribute.setValue(v);
    }

    void endChange(double v) override
    {
        // A drag from 0.2 through 0.5 to 0.8 writes the setting live and records one step from 0.2
        // to 0.8, so undo skips 0.5. It needs beginChange() first, or the step would start from an
        // old value.
        handler.performAction(attribute::SetValueAction<AttrDouble>::make(startValue, v, accessor), true);
    }

    double getValue() override { return attribute.getValue(); }
    // The range is asked of the sink each time and not stored, so the slider follows a range that
    // changes.
    double getMinimum() override { return response.getRange().getRange().minimum; }
    double getMaximum() override { return response.getRange().getRange().maximum; }
    double getInterval() override { return response.getRange().getRange().interval; }

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    const controller::NumericResponse& response;
    std::shared_ptr<FilterAttrAccessor<AttrDouble>> accessor;
    AttrDouble& attribute;
    ActionHandler& handler;
    double startValue = 0.0;
    AttributeRelay relay{*this};
};

std::unique_ptr<PropertyEditor> makeSliderRow(const RowContext& c, const juce::String& label, int flags,
                                              const juce::String& name)
{
    // Throws std::bad_cast unless the sink is a numeric response. Only the kinds numeric,
    // booleanNumeric and triggerNumeric come here, and kindOf() gives them only to sinks that
    // report numeric support.
    auto& response = dynamic_cast<const controller::NumericResponse&>(c.mapping.getSink());
    auto accessor = std::make_shared<FilterAttrAccessor<AttrDouble>>(c.mappings, c.mapping, name);
    auto controller = std::make_unique<SliderController>(response, accessor, c.actions);
    return std::make_unique<HorizontalSliderProperty>(label, flags, std::move(controller),
                                                      component::makeFlatSlider(response.getConverter(), -1));
}

std::unique_ptr<PropertyEditor> makeDropDownRow(const RowContext& c, const juce::String& label, int flags,
                                                const juce::String& name, std::vector<DropDown::Item> items)
{
    auto accessor = std::make_shared<FilterAttrAccessor<AttrEnum>>(c.mappings, c.mapping, name);
    auto dropDown = std::make_unique<RoundedDropDown>();
    component::styleRoundedDropDown(*dropDown);
    return std::make_unique<DropDownProperty>(
        label, flags, std::make_unique<DropDownController>(accessor, c.actions, std::move(items)),
        std::move(dropDown));
}

using Items = std::vector<DropDown::Item>;

// The ids become the setting's stored values, so the order of the list is free but the numbers
// aren't.
Items itemsOf(std::initializer_list<std::pair<const char*, int>> list)
{
    Items items;
    for (auto& [text, id] : list)
        items.push_back(DropDown::Item::item(id, text));
    return items;
}

/** The sheet of one filter: the group "Settings", rebuilt in part when a watched choice changes. */
class FilterSheet : public Properties, private AttributeRelay::Listener
{
public:
    FilterSheet(Kind k, RowContext c, PropertiesSettings& settings, PropertiesDisplay& display,
                EditorBase& editor)
        : Properties(display, editor), kind(k), context(c), uiState(settings)
    {
        // Registers a choice that other rows depend on. A missing setting, or one that is no enum,
        // throws at once and the sheet isn't built.
        auto watch = [this](const char* name)
        {
            auto* choice = dynamic_cast<AttrEnum*>(context.mapping.getFilter().findSetting(name));
            if (choice == nullptr)
                throw std::bad_cast();
            relay.add(*choice);
            return choice;
        };

        switch (kind)
        {
        case Kind::numeric:
        case Kind::numericActions:
        case Kind::triggerNumeric:
            mode = watch("mode");
            break;
        case Kind::booleanNumeric:
            onAction = watch("onAction");
            offAction = watch("offAction");
            break;
        default:
            break;
        }
    }

    PropertiesSettings& getUiState() override { return uiState; }

    void showProperties() override
    {
        // The fixed drop-downs must be added before updateDependentRows() runs, as some dependent
        // rows are placed relative to them.
        group = addGroup("Settings");
        auto& filter = context.mapping.getFilter();
        // These two decide whether a toggle entry is offered; a sink of another response type
        // counts as false.
        const bool hasValue = hasResponse<controller::NumericResponse>([](auto& r) { return r.hasValue(); });
        const bool hasState = hasResponse<controller::BooleanResponse>([](auto& r) { return r.hasState(); });

        switch (kind)
        {
        case Kind::numeric:
            add("Mode", makeDropDownRow(context, "Mode", 1, "mode",
                                        itemsOf({{"Direct", 0}, {"Invert", 1}, {"Custom Range", 2}})));
            break;
        case Kind::numericActions:
            add("Mode", makeDropDownRow(context, "Mode", 1, "mode",
                                        itemsOf({{"One Action", 0}, {"Action Depends on Value", 1}})));
            break;
        case Kind::numericBoolean:
        {
            // The same word has different ids in different filters: "Toggle" is 4 here, 3 for
            // boolean and 2 for triggerBoolean, so the lists can't be shared between kinds.
            auto items = itemsOf({{"Direct", 0}, {"Invert", 1}, {"Set To True", 2}, {"Set To False", 3}});
            if (hasState)
                items.push_back(DropDown::Item::item(4, "Toggle"));
            add("Action", makeDropDownRow(context, "Action", 1, "action", items));
            break;
        }
        case Kind::boolean:
        {
            // The list isn't sorted by id: "Do Nothing" comes last although it is 0. Both
            // drop-downs get the same entries but edit separate settings.
            auto items = itemsOf({{"Set to True", 1}, {"Set to False", 2}, {"Do Nothing", 0}});
            if (hasState)
                items.push_back(DropDown::Item::item(3, "Toggle"));
            add("If True", makeDropDownRow(context, "If True", 1, "trueAction", items));
            add("If False", makeDropDownRow(context, "If False", 1, "falseAction", items));
            break;
        }
        case Kind::booleanActions:
            add("If True", makeDropDownRow(context, "If True", 1, "onAction", actionItems()));
            add("If False", makeDropDownRow(context, "If False", 1, "offAction", actionItems()));
            break;
        case Kind::booleanNumeric:
        {
            auto items = itemsOf({{"Nothing", 0}, {"Set Value", 1}});
            if (hasValue)
                items.push_back(DropDown::Item::item(2, "Toggle Between"));
            add("If True", makeDropDownRow(context, "If True", 1, "onAction", items));
            add("If False", makeDropDownRow(context, "If False", 1, "offAction", items));
            break;
        }
        case Kind::booleanTrigger:
            add("Trigger If", makeDropDownRow(context, "Trigger If", 1, "sendOn",
                                              itemsOf({{"True", 0}, {"False", 1}, {"True or False", 2}})));
            break;
        case Kind::triggerActions:
            add("Action", makeDropDownRow(context, "Action", 1, "action", actionItems()));
            break;
        case Kind::triggerBoolean:
        {
            auto items = itemsOf({{"Set to True", 0}, {"Set to False", 1}});
            if (hasState)
                items.push_back(DropDown::Item::item(2, "Toggle"));
            add("Action", makeDropDownRow(context, "Action", 1, "action", items));
            break;
        }
        case Kind::triggerNumeric:
        {
            auto items = itemsOf({{"Set Value", 0}});
            if (hasValue)
                items.push_back(DropDown::Item::item(1, "Toggle Between"));
            add("Mode", makeDropDownRow(context, "Mode", 1, "mode", items));
            break;
        }
        default:
            break;
        }

        juce::ignoreUnused(filter);
        updateDependentRows();
    }

private:
    template <typename Response, typename Ask>
    bool hasResponse(Ask ask) const
    {
        auto* response = dynamic_cast<const Response*>(&context.mapping.getSink());
        return response != nullptr && ask(*response);
    }

    Items actionItems() const
    {
        Items items;
        auto& actions =
            dynamic_cast<const controller::ActionResponse&>(context.mapping.getSink()).getActions();
        // The index in the sink's list is the stored id, so a chosen action is remembered by
        // position and not by name.
        for (int i = 0; i < actions.getNumActions(); ++i)
            items.push_back(DropDown::Item::item(i, actions.getName(i)));
        return items;
    }

    void add(const juce::String& key, std::unique_ptr<PropertyEditor> row)
    {
        // The raw pointer is taken before the move; the group holds the row from then on and the
        // map only finds it again.
        rows[key] = row.get();
        group->addProperty(std::move(row));
    }

    void insert(const juce::String& key, std::unique_ptr<PropertyEditor> row, int index)
    {
        // The key may differ from the label: both sides of booleanNumeric show "Value", under the
        // keys "on Value" and "off Value".
        rows[key] = row.get();
        group->insertProperty(std::move(row), index);
    }

    bool has(const juce::String& key) const { return rows.count(key) != 0; }

    void remove(const juce::String& key)
    {
        // A key that isn't there is ignored, so callers can remove rows without asking first
        // whether they are shown.
        if (auto found = rows.find(key); found != rows.end())
        {
            group->removeProperty(found->second);
            rows.erase(found);
        }
    }

    void attributeChanged(PersistableAttribute&) override
    {
        // The choices are watched from the constructor on, but there are no rows to change until
        // showProperties() has made the group.
        if (group == nullptr)
            return;

        updateDependentRows();
        group->broadcast();
    }

    // Makes the dependent rows fit the current choices. It can run again and again once the group
    // exists: rows that already fit are kept, except for numericActions, which rebuilds its own
    // each time.
    void updateDependentRows()
    {
        switch (kind)
        {
        case Kind::numeric:
            // 2 is "Custom Range". The two rows come and go together, so the test for "Minimum"
            // covers both.
            if (mode->getValue() == 2)
            {
                if (!has("Minimum"))
                {
                    add("Minimum", makeSliderRow(context, "Minimum", 1, "minimum"));
                    add("Maximum", makeSliderRow(context, "Maximum", 1, "maximum"));
                }
            }
            else
            {
                remove("Minimum");
                remove("Maximum");
            }
            break;

        case Kind::triggerNumeric:
            if (mode->getValue() == 0)
            {
                remove("A");
                remove("B");
                if (!has("Value"))
                    add("Value", makeSliderRow(context, "Value", 1, "value"));
            }
            else
            {
                remove("Value");
                if (!has("A"))
                {
                    add("A", makeSliderRow(context, "A", 3, "toggleA"));
                    add("B", makeSliderRow(context, "B", 3, "toggleB"));
                }
            }
            break;

        case Kind::numericActions:
            // Both modes edit "trueAction", under the labels "Action" and "If True", so the rows
            // are removed and made anew; the action chosen in one mode carries over to the other.
            // Only the mode is watched, so picking an action doesn't get here.
            remove("Action");
            remove("If True");
            remove("If False");
            if (mode->getValue() == 0)
                add("Action", makeDropDownRow(context, "Action", 1, "trueAction", actionItems()));
            else
            {
                add("If True", makeDropDownRow(context, "If True", 1, "trueAction", actionItems()));
                add("If False", makeDropDownRow(context, "If False", 1, "falseAction", actionItems()));
            }
            break;

        case Kind::booleanNumeric:
            updateSide("If True", "on", onAction->getValue());
            updateSide("If False", "off", offAction->getValue());
            break;

        default:
            break;
        }
    }

    /** The rows right below one side's drop-down that fit its choice: "Value", or "A" and "B". */
    void updateSide(const juce::String& dropDown, const juce::String& prefix, int choice)
    {
        // The prefix builds both the row keys and the setting names: "on" gives the key "on A" and
        // the setting "onToggleA".
        const auto value = prefix + " Value", a = prefix + " A", b = prefix + " B";

        if (choice != 1)
            remove(value);
        if (choice != 2)
        {
            remove(a);
            remove(b);
        }

        // Looked up each time because the other side's rows move it. With "Set Value" for true,
        // the rows are If True 0, Value 1, If False 2; "Toggle Between" for false then puts A at 3
        // and B at 4. The drop-down must already be in the map, since operator[] would add a null
        // entry for it.
        const auto p = group->indexOf(rows[dropDown]);
        if (choice == 1 && !has(value))
            insert(value, makeSliderRow(context, "Value", 3, prefix + "Value"), p + 1);
        if (choice == 2 && !has(a))
        {
            insert(a, makeSliderRow(context, "A", 3, prefix + "ToggleA"), p + 1);
            insert(b, makeSliderRow(context, "B", 3, prefix + "ToggleB"), p + 2);
        }
    }

    const Kind kind;
    const RowContext context;
    PropertiesSettings& uiState;
    PropertiesDisplay::Group* group = nullptr;
    AttrEnum* mode = nullptr;
    AttrEnum* onAction = nullptr;
    AttrEnum* offAction = nullptr;
    std::map<juce::String, PropertyEditor*> rows;
    AttributeRelay relay{*this};
};

} // namespace

std::unique_ptr<Properties> makeFilterSheet(controller::Mapping& mapping, ControllerMappings& mappings,
                                            PropertiesSettings& uiState, PropertiesDisplay& display,
                                            EditorBase& editor)
{
    const auto kind = kindOf(mapping);
    // These three kinds have no rows to show, so the caller gets null and must be ready for it.
    if (kind == Kind::numericTrigger || kind == Kind::trigger || kind == Kind::none)
        return nullptr;

    return std::make_unique<FilterSheet>(kind, RowContext{mappings, mapping, editor.getActionHandler()},
                                         uiState, display, editor);
}
