#pragma once

#include <functional>

namespace panel
{

/**
    The gesture bookkeeping of a slider or rotary. A drag (press, wheel,
    arrow key, typed value) stores each value live and records one step at
    its end from the value at its start, unless it ends where it began. A
    reset (Ctrl-click, double-click) reaches the controller as value changes
    and an end without a start: it is one performed step from the value
    before it to the default (none when it is there already), never a record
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
        const auto end = hooks.widgetValue();
        if (dragging)
        {
            dragging = false;
            // A gesture that changed nothing leaves no step that would undo nothing.
            if (end != startValue)
                hooks.recordDrag(startValue, end);
            return;
        }

        if (resetPending)
        {
            resetPending = false;
            if (end != resetFrom)
                hooks.performReset(resetFrom, end);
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
