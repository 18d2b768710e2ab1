/*
 * Declares the controller that joins a TavRotary to the attributes of a rotary operator. Its
 * listener bases are private, so outside code works with the widget through getRotary and cannot
 * call the callbacks directly.
 */
#pragma once

#include "editor/mappings/MappableComponent.h"
#include "panel/ControllerBase.h"
#include "panel/LiveValueGesture.h"
#include "panel/TavRotary.h"
#include "values/attributes/AttributeRelay.h"

#include <vector>

class AttrDouble;
class RotaryOperator;

namespace controller
{
class Range;
}

namespace panel
{

/**
    The rotary (52): a MappableComponent<TavRotary> over "value", "range",
    "default" and fourteen style attributes; edited live like the slider, one
    undo step per gesture. Message thread.
*/
class RotaryController : public ControllerBase,
                         private AttributeRelay::Listener,
                         private AbstractRotary::Listener
{
public:
    RotaryController(const PanelServices& services, RotaryOperator& op);
    ~RotaryController() override;

    TavRotary& getRotary() noexcept { return *rotary; }

private:
    void attributeChanged(PersistableAttribute& changed) override;
    // The three widget callbacks only forward to the gesture, which alone decides when a value is
    // stored and when an action is made.
    void rotaryDragStarted(AbstractRotary*) override { gesture.started(); }
    void rotaryValueChanged(AbstractRotary*, double newValue) override { gesture.changed(newValue); }
    void rotaryDragEnded(AbstractRotary*) override { gesture.ended(); }

    void pushValue();
    void pushStyle();

    // Made once and shared by the actions of this controller, which may outlive it in the undo
    // history.
    std::shared_ptr<TypedAccessor<AttrDouble>> valueAccessor;
    TavRotary* rotary;
    AttributeRelay relay{*this};
    AttrDouble& value;
    controller::Range& range;
    AttrDouble& defaultValue;
    // Not owned; kept so that the destructor removes exactly what the constructor added.
    std::vector<PersistableAttribute*> styleAttributes;
    // Declared last, so it is built after the members its callbacks use and destroyed before them.
    LiveValueGesture gesture;
};

} // namespace panel
