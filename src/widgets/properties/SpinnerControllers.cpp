/*
 * Watches a step index and the step count through one relay, and turns a number from the spinner
 * into one undoable set.
 */
#include "widgets/properties/SpinnerControllers.h"

StepSpinnerController::StepSpinnerController(std::shared_ptr<Accessor<CnAttrInt>> step, CnAttrInt& stepCount,
                                             const Notification& notification, ActionHandler& actions)
    : AttributeController(actions, std::move(step)), count(stepCount)
{
    notification.watch(*attribute, relay);
    notification.watch(count, relay);
}

StepSpinnerController::~StepSpinnerController()
{
    relay.remove(count);
    relay.remove(*attribute);
}

void StepSpinnerController::setValue(double x)
{
    // The attribute's present value goes in as the old value; a number of 3.9 is set as 3.
    handler.performAction(attribute::SetValueAction<CnAttrInt>::make(attribute->getValue(),
                                                                     attributecontrol::toInt(x), accessor),
                          true);
}
