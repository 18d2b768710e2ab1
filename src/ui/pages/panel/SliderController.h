#pragma once

#include "ui/pages/panel/LiveValueGesture.h"
#include "ui/pages/panel/RangedValueController.h"
#include "ui/pages/panel/TavSlider.h"

class SliderOperator;

namespace panel
{

/**
    The slider (160): a MappableComponent<TavSlider> over the operator's
    "value", "range" and "default" and its thirteen style attributes. A drag
    stores each value live and signals the operator; its end records one undo
    step from the value at its start. Message thread.
*/
class SliderController : public RangedValueController<TavSlider>, private AbstractRange::Listener
{
public:
    SliderController(const PanelServices& services, SliderOperator& op);
    ~SliderController() override;

    TavSlider& getSlider() noexcept { return getWidget(); }

private:
    void rangeDragStarted(AbstractRange*) override { gesture.started(); }
    void rangeValueChanged(AbstractRange*, double newValue) override { gesture.changed(newValue); }
    void rangeDragEnded(AbstractRange*) override { gesture.ended(); }

    void pushStyle() override;

    LiveValueGesture gesture;
};

} // namespace panel
