#pragma once

#include "ui/pages/panel/LiveValueGesture.h"
#include "ui/pages/panel/RangedValueController.h"
#include "ui/pages/panel/TavRotary.h"

class RotaryOperator;

namespace panel
{

/**
    The rotary (52): a MappableComponent<TavRotary> over "value", "range",
    "default" and fourteen style attributes; edited live like the slider, one
    undo step per gesture. Message thread.
*/
class RotaryController : public RangedValueController<TavRotary>, private AbstractRotary::Listener
{
public:
    RotaryController(const PanelServices& services, RotaryOperator& op);
    ~RotaryController() override;

    TavRotary& getRotary() noexcept { return getWidget(); }

private:
    void rotaryDragStarted(AbstractRotary*) override { gesture.started(); }
    void rotaryValueChanged(AbstractRotary*, double newValue) override { gesture.changed(newValue); }
    void rotaryDragEnded(AbstractRotary*) override { gesture.ended(); }

    void pushStyle() override;

    LiveValueGesture gesture;
};

} // namespace panel
