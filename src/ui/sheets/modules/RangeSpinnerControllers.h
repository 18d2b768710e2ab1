#pragma once

#include "foundation/notification/SignalReceiver.h"
#include "mappings/base/Range.h"
#include "widgets/properties/SpinnerControllers.h"

/**
    A spinner over one member of a controller range (0 minimum, 1 maximum,
    2 interval); any other member shows 0 and edits nothing. Each value
    performs the range's undoable member edit, melding with a quick earlier
    one. Message thread.
*/
class RangeSpinnerController : public AttributeController<SpinnerProperty::Controller, controller::Range>
{
public:
    RangeSpinnerController(std::shared_ptr<Accessor<controller::Range>> accessor, int member,
                           const Notification& notification, ActionHandler& handler);

    void setValue(double x) override;
    double getValue() override;
    double getMinimum() override;
    double getMaximum() override { return 2147483647.0; }
    double getInterval() override { return 0.0; }

protected:
    virtual std::shared_ptr<AbstractAction> wrap(std::shared_ptr<AbstractAction> edit) { return edit; }

    const int member;
};

/** As RangeSpinnerController, and the operator is signalled after every perform and undo. */
class SignallingRangeSpinnerController : public RangeSpinnerController
{
public:
    SignallingRangeSpinnerController(std::shared_ptr<Accessor<controller::Range>> accessor,
                                     std::shared_ptr<Accessor<signals::SignalReceiver>> receiver, int member,
                                     const Notification& notification, ActionHandler& handler);

private:
    std::shared_ptr<AbstractAction> wrap(std::shared_ptr<AbstractAction> edit) override;

    std::shared_ptr<Accessor<signals::SignalReceiver>> receiver;
};
