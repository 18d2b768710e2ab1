/*
 * Reads and edits one member of a controller range for a spinner. A read copies the range and
 * picks the member; a write builds a set-member action, sends it through the virtual wrap() and
 * gives the result to the action handler. The signalling variant overrides only wrap(), so reading
 * and bounds stay shared.
 */
#include "ui/sheets/modules/RangeSpinnerControllers.h"

RangeSpinnerController::RangeSpinnerController(std::shared_ptr<Accessor<controller::Range>> access,
                                               int rangeMember, const Notification& notification,
                                               ActionHandler& actions)
    : AttributeController(actions, std::move(access)), member(rangeMember)
{
    notification.watch(*attribute, relay);
}

void RangeSpinnerController::setValue(double x)
{
    // An unknown member stops here, before an action exists, so nothing reaches the handler.
    if (member < controller::Range::minimum || member > controller::Range::interval)
        return;

    handler.performAction(wrap(controller::makeSetMemberAction(accessor, member, x)), true);
}

double RangeSpinnerController::getValue()
{
    // One copy under the range's lock: the three members always belong together.
    const auto values = attribute->getRange();

    switch (member)
    {
    case controller::Range::minimum:
        return values.minimum;
    case controller::Range::maximum:
        return values.maximum;
    case controller::Range::interval:
        return values.interval;
    default:
        return 0.0;
    }
}

double RangeSpinnerController::getMinimum()
{
    // Minimum and maximum may go down to the lowest signed 32-bit value; an interval starts at 0.
    return member == controller::Range::minimum || member == controller::Range::maximum ? -2147483648.0 : 0.0;
}

SignallingRangeSpinnerController::SignallingRangeSpinnerController(
    std::shared_ptr<Accessor<controller::Range>> access,
    std::shared_ptr<Accessor<signals::SignalReceiver>> signal, int rangeMember,
    const Notification& notification, ActionHandler& actions)
    : RangeSpinnerController(std::move(access), rangeMember, notification, actions),
      receiver(std::move(signal))
{
}

std::shared_ptr<AbstractAction> SignallingRangeSpinnerController::wrap(std::shared_ptr<AbstractAction> edit)
{
    // receiver is copied because later edits need it again; edit is moved on.
    return makeSignallingAction(std::move(edit), receiver);
}
