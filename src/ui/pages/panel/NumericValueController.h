#pragma once

#include "ui/pages/panel/NumericValueDisplay.h"
#include "ui/pages/panel/RangedValueController.h"

class NumericValueOperator;

namespace panel
{

/**
    The numeric value (203): a MappableComponent<NumericValueDisplay> over
    "value", "range", "default" and ten style attributes. Each value the user
    enters is one performed, signalling undo step. Message thread.
*/
class NumericValueController : public RangedValueController<NumericValueDisplay>, private Spinner::Listener
{
public:
    NumericValueController(const PanelServices& services, NumericValueOperator& op);
    ~NumericValueController() override;

    NumericValueDisplay& getDisplay() noexcept { return getWidget(); }

private:
    void spinnerValueChanged(Spinner&, double newValue) override;

    void pushStyle() override;
};

} // namespace panel
