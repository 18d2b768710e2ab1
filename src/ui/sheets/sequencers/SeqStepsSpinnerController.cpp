/*
 * Turns one spinner edit into a compound of three attribute changes and reports changes of the
 * count back to the spinner. Reads go straight to the count attribute, which the constructor
 * resolves once, while setValue goes through the accessors again at each edit. A change of the
 * count arrives through the relay in attributeChanged, which passes it on as a broadcast.
 */
#include "ui/sheets/sequencers/SeqStepsSpinnerController.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/properties/AttributeController.h"
#include "widgets/properties/Notification.h"

#include <algorithm>

namespace
{
constexpr int mostSteps = 1024;
}

// The parameters are empty once moved from, so count is taken from the member accessor, which is
// declared, and therefore initialised, before it.
SeqStepsSpinnerController::SeqStepsSpinnerController(ActionHandler& actions,
                                                     std::shared_ptr<Accessor<CnAttrInt>> countAccess,
                                                     std::shared_ptr<Accessor<CnAttrInt>> beginAccess,
                                                     std::shared_ptr<Accessor<CnAttrInt>> endAccess,
                                                     AttributeSubscriptions& subscriptions)
    : handler(actions), countAccessor(std::move(countAccess)), beginAccessor(std::move(beginAccess)),
      endAccessor(std::move(endAccess)), count(*countAccessor->get())
{
    // Begin and end are resolved now so that a sheet over a sequence without them fails when it is built,
    // not at the first edit.
    beginAccessor->get();
    endAccessor->get();
    AsyncNotification(subscriptions).watch(count, relay);
}

SeqStepsSpinnerController::~SeqStepsSpinnerController()
{
    relay.remove(count);
}

double SeqStepsSpinnerController::getValue()
{
    return count.getValue();
}

double SeqStepsSpinnerController::getMaximum()
{
    return count.getMaximum();
}

void SeqStepsSpinnerController::setValue(double x)
{
    // The sequence may have left the patch while its sheet is still up.
    if (!sheetrows::isReachable(*countAccessor) || !sheetrows::isReachable(*beginAccessor) ||
        !sheetrows::isReachable(*endAccessor))
        return;

    const int n = attributecontrol::toInt(x, 0, mostSteps);
    // Keeps the upper bound at 0 when n is 0, since std::clamp needs a range whose top is not
    // below its bottom. With n = 8, last is 7: a begin of 2 stays and an end of 15 becomes 7.
    const int last = std::max(n - 1, 0);
    const auto clampIndex = [last](int index) { return std::clamp(index, 0, last); };

    // Read before the compound is performed, as each action is made from the old value and the new
    // one.
    const int oldCount = countAccessor->get()->getValue();
    const int oldBegin = beginAccessor->get()->getValue();
    const int oldEnd = endAccessor->get()->getValue();

    auto compound = std::make_shared<CompoundAction>();
    compound->add(attribute::SetValueAction<CnAttrInt>::make(oldCount, n, countAccessor));
    compound->add(attribute::SetValueAction<CnAttrInt>::make(oldBegin, clampIndex(oldBegin), beginAccessor));
    compound->add(attribute::SetValueAction<CnAttrInt>::make(oldEnd, clampIndex(oldEnd), endAccessor));
    handler.performAction(compound, true);
}

void SeqStepsSpinnerController::attributeChanged(PersistableAttribute&)
{
    broadcastOnMessageThread(*this);
}
