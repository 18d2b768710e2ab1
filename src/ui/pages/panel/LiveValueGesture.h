#pragma once

#include <functional>

namespace panel
{

/**
    The gesture bookkeeping of a slider or rotary. A drag (press, wheel,
    arrow key, typed value) stores each value live and records one step at
    its end from the value at its start. A reset (Ctrl-click, double-click)
    reaches the controller as value changes and an end without a start: it is
    one performed step from the value before it to the default, never a record
    from the start of an earlier drag.
*/
class LiveValueGesture
{
public:
    struct Hooks
    {
        std::function<double()> attributeValue;           ///< the operator's value now
        std::function<double()> widgetValue;              ///< the widget's value now
        std::function<void(double)> storeLive;            ///< live store and signal
        std::function<void(double, double)> recordDrag;   ///< from start to end, already in place
        std::function<void(double, double)> performReset; ///< from before to after, to be performed
    };

    explicit LiveValueGesture(Hooks hooks) : hooks(std::move(hooks)) {}

    void started()
    {
        dragging = true;
        resetPending = false;
        startValue = hooks.widgetValue();
    }

    void changed(double v)
    {
        if (dragging)
        {
            hooks.storeLive(v);
            return;
        }

        if (!resetPending)
        {
            resetPending = true;
            resetFrom = hooks.attributeValue();
        }
    }

    void ended()
    {
        if (dragging)
        {
            dragging = false;
            hooks.recordDrag(startValue, hooks.widgetValue());
            return;
        }

        if (resetPending)
        {
            resetPending = false;
            hooks.performReset(resetFrom, hooks.widgetValue());
        }
    }

private:
    Hooks hooks;
    bool dragging = false;
    bool resetPending = false;
    double startValue = 0.0;
    double resetFrom = 0.0;
};

} // namespace panel
