#pragma once

#include "editor/mappings/MappableComponent.h"
#include "panel/ControllerBase.h"
#include "panel/NumericValueDisplay.h"
#include "values/attributes/AttributeRelay.h"

#include <vector>

class AttrDouble;
class NumericValueOperator;

namespace controller
{
class Range;
}

namespace panel
{

/**
    The numeric value (203): a MappableComponent<NumericValueDisplay> over
    "value", "range", "default" and ten style attributes. Each value the user
    enters is one performed, signalling undo step. Message thread.
*/
class NumericValueController : public ControllerBase,
                               private AttributeRelay::Listener,
                               private Spinner::Listener
{
public:
    NumericValueController(const PanelServices& services, NumericValueOperator& op);
    ~NumericValueController() override;

    NumericValueDisplay& getDisplay() noexcept { return *display; }

private:
    void attributeChanged(PersistableAttribute& changed) override;
    void spinnerValueChanged(Spinner&, double newValue) override;

    void pushValue();
    void pushStyle();

    NumericValueDisplay* display;
    AttributeRelay relay{*this};
    AttrDouble& value;
    controller::Range& range;
    AttrDouble& defaultValue;
    std::vector<PersistableAttribute*> styleAttributes;
};

} // namespace panel
