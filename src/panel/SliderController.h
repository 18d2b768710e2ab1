#pragma once

#include "editor/mappings/MappableComponent.h"
#include "panel/ControllerBase.h"
#include "panel/LiveValueGesture.h"
#include "panel/TavSlider.h"
#include "values/attributes/AttributeRelay.h"

#include <vector>

class AttrDouble;
class BaseRotaryOperator;
class SliderOperator;

namespace controller
{
class Range;
}

namespace panel
{

/**
    The slider (160): a MappableComponent<TavSlider> over the operator's
    "value", "range" and "default" and its thirteen style attributes. A drag
    stores each value live and signals the operator; its end records one undo
    step from the value at its start. Message thread.
*/
class SliderController : public ControllerBase,
                         private AttributeRelay::Listener,
                         private AbstractRange::Listener
{
public:
    SliderController(const PanelServices& services, SliderOperator& op);
    ~SliderController() override;

    TavSlider& getSlider() noexcept { return *slider; }

private:
    void attributeChanged(PersistableAttribute& changed) override;
    void rangeDragStarted(AbstractRange*) override { gesture.started(); }
    void rangeValueChanged(AbstractRange*, double newValue) override { gesture.changed(newValue); }
    void rangeDragEnded(AbstractRange*) override { gesture.ended(); }

    void pushValue();
    void pushStyle();

    TavSlider* slider;
    AttributeRelay relay{*this};
    AttrDouble& value;
    controller::Range& range;
    AttrDouble& defaultValue;
    std::vector<PersistableAttribute*> styleAttributes;
    LiveValueGesture gesture;
};

} // namespace panel
