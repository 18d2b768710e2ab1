/*
 * Offers an automation operator the choice of its curve, and can make a new curve on the spot. Two
 * kinds of number meet here: item ids, which are positions in the collection or one of two
 * negative constants, and curve ids, which curveId stores. setSelectedItem() turns the first into
 * the second, getSelectedItem() the second into the first. follow() keeps the controller
 * registered with at most one curve; construction, destruction, attribute changes and disposals
 * all go through it.
 */
#include "ui/sheets/destinations/AutomationDropDownController.h"

#include "arrangement/AddNewCurveAction.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/LaneActions.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

AutomationDropDownController::AutomationDropDownController(ActionHandler& handler,
                                                           arrange::AutomationCurves* curves,
                                                           arrange::Lanes* lanes,
                                                           std::shared_ptr<Accessor<AttrInt>> access,
                                                           const Notification& notification)
    : handler(handler), curves(curves), lanes(lanes), accessor(std::move(access)), curveId(*accessor->get())
{
    notification.watch(curveId, relay);
    if (curves != nullptr)
    {
        curves->getDisposer().addListener(this);
        follow(curves->find(curveId.getValue()));
    }
}

AutomationDropDownController::~AutomationDropDownController()
{
    // Leaves the followed curve first, since it would otherwise keep a listener that no longer
    // exists.
    follow(nullptr);
    if (curves != nullptr)
        curves->getDisposer().removeListener(this);
}

std::vector<DropDown::Item> AutomationDropDownController::getItems()
{
    std::vector<DropDown::Item> items;
    items.push_back(DropDown::Item::item(noneId, "None"));
    if (curves == nullptr || lanes == nullptr)
        return items;

    items.push_back(DropDown::Item::separator());
    items.push_back(DropDown::Item::item(addNewId, "Add New Automation Curve"));
    items.push_back(DropDown::Item::separator());
    // Positions start at 0, so they cannot collide with noneId (-2) or addNewId (-1).
    for (int i = 0; i < curves->getNumCurves(); ++i)
        items.push_back(DropDown::Item::item(i, curves->curveAt(i)->getName()));
    return items;
}

// With curves of ids 4, 7 and 9, a stored 7 gives item 1, while a stored 5 or -1 matches no curve
// and gives noneId.
int AutomationDropDownController::getSelectedItem() const
{
    if (curves != nullptr)
        for (int i = 0; i < curves->getNumCurves(); ++i)
            if (curves->curveAt(i)->getId() == curveId.getValue())
                return i;
    return noneId;
}

void AutomationDropDownController::setSelectedItem(int id)
{
    // A stored -1 means no curve, whereas -1 as an item id is addNewId, so the two must not be
    // mixed up.
    if (id == noneId)
        setCurveId(-1);
    else if (id == addNewId)
        addNewCurve();
    else if (auto* curve = curves != nullptr ? curves->curveAt(id) : nullptr)
        setCurveId(curve->getId());
}

void AutomationDropDownController::setCurveId(int id)
{
    handler.performAction(attribute::SetValueAction<AttrInt>::make(curveId.getValue(), id, accessor), false);
}

void AutomationDropDownController::addNewCurve()
{
    if (curves == nullptr || lanes == nullptr)
        return;

    // Taken once up front, because the curve, its lane and curveId must all carry the same id.
    const int id = curves->freeId();
    auto addition = std::make_shared<CompoundAction>();
    // The curve is added ahead of the lane and of curveId, as both refer to it by id and
    // attributeChanged() looks that id up in the collection.
    addition->add(makeNotifyAction(*curves, arrange::makeAddNewCurveAction(*curves, id, curves->uniqueName())));
    addition->add(makeNotifyAction(*lanes, module::makeAddLaneAction(*lanes, arrange::Lane::automationLane, id, -1)));
    addition->add(attribute::SetValueAction<AttrInt>::make(curveId.getValue(), id, accessor));
    handler.performAction(addition, false);
}

void AutomationDropDownController::attributeChanged(PersistableAttribute&)
{
    follow(curves != nullptr ? curves->find(curveId.getValue()) : nullptr);
    broadcastOnMessageThread(*this);
}

void AutomationDropDownController::disposing(arrange::Curve* curve)
{
    // Unregisters while the curve can still be reached; disposals of other curves are ignored.
    if (curve == followed)
        follow(nullptr);
}

void AutomationDropDownController::follow(arrange::Curve* curve)
{
    // Keeps the controller from registering twice with the same curve.
    if (curve == followed)
        return;
    if (followed != nullptr)
        followed->removeListener(this);
    followed = curve;
    if (followed != nullptr)
        followed->addListener(this);
}
