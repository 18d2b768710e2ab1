#pragma once

#include "mappings/base/Range.h"
#include "ui/mappings/MappableComponent.h"
#include "ui/pages/panel/ControllerBase.h"
#include "ui/pages/panel/LiveValueGesture.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/TypedAttributes.h"

#include <type_traits>
#include <utility>

namespace panel
{

/**
    What the controls over an operator's "value", "range" and "default" share:
    the mappable widget, the watched attributes (the value and the range
    asynchronously, the default and the style at once) and the value pushed
    into the widget whenever one of the three changes; a change of any other
    watched attribute restyles the widget. The derived controller gives its
    style attributes' names, draws the style and listens to its widget.
    Message thread.
*/
template <typename Widget>
class RangedValueController : public ControllerBase, private AttributeRelay::Listener
{
public:
    Widget& getWidget() noexcept { return *widget; }

protected:
    template <std::size_t N>
    RangedValueController(const PanelServices& s, Operator& op, const char* const (&styleNames)[N])
        : ControllerBase(s, op),
          widget(
              own(std::make_unique<MappableComponent<Widget>>(valueTarget(), s.localMappings, s.shortcuts))),
          value(find<AttrDouble>("value")), range(find<controller::Range>("range")),
          defaultValue(find<AttrDouble>("default"))
    {
        // The relay stops watching all of them when it goes, with the controller.
        relay.addAsync(value, s.subscriptions);
        relay.addAsync(range, s.subscriptions);
        relay.add(defaultValue);
        for (auto* name : styleNames)
            relay.add(find<PersistableAttribute>(name));
    }

    /** Draws the widget from the style attributes; called once the derived controller stands. */
    virtual void pushStyle() = 0;

    void pushValue()
    {
        if constexpr (hasDefault<Widget>::value)
            widget->setDefaultValue(defaultValue.getValue());
        const auto r = range.getRange();
        widget->setMinimum(r.minimum, false);
        widget->setMaximum(r.maximum, false);
        widget->setInterval(r.interval, false);
        widget->setValue(value.getValue(), false);
        widget->repaint();
    }

    /** A drag edited live: each value stored and signalled, one undo step from its start at its end. */
    LiveValueGesture::Hooks liveValueHooks()
    {
        auto edit = [this](double from, double to)
        { return attribute::SetValueAction<AttrDouble>::make(from, to, valueAccessor); };
        return {[this] { return value.getValue(); }, [this] { return widget->getValue(); },
                [this](double v)
                {
                    if (!isInPatch())
                        return;
                    if (v != value.getValue())
                        value.setValue(v);
                    signal();
                },
                [this, edit](double from, double to) { record(edit(from, to), false); },
                [this, edit](double from, double to) { commit(edit(from, to), false); }};
    }

    Widget* widget;
    AttrDouble& value;
    controller::Range& range;
    AttrDouble& defaultValue;

private:
    template <typename W, typename = void>
    struct hasDefault : std::false_type
    {
    };
    template <typename W>
    struct hasDefault<W, std::void_t<decltype(std::declval<W&>().setDefaultValue(0.0))>> : std::true_type
    {
    };

    void attributeChanged(PersistableAttribute& changed) override
    {
        if (&changed == &value || &changed == &range || &changed == &defaultValue)
            pushValue();
        else
            pushStyle();
    }

    std::shared_ptr<TypedAccessor<AttrDouble>> valueAccessor = accessor<AttrDouble>("value");
    AttributeRelay relay{*this};
};

} // namespace panel
