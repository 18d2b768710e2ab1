#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/Notification.h"

#include <memory>
#include <vector>

class ActionHandler;
class AttrInt;

namespace arrange
{
class AutomationCurves;
class Curve;
class Lanes;
} // namespace arrange

/**
    Which automation curve of the arrangement an automation operator follows
    ("curveId", a curve id): "None" (-2), "Add New Automation Curve" (-1),
    then one item per curve, id = its index in the collection, text = its
    name. A "curveId" without a curve selects "None".

    Choosing "None" stores -1; choosing a curve stores its id (a curve index
    that no longer exists does nothing); "Add New Automation Curve" makes a
    curve with the smallest free id and the next free default name, appends
    its timeline lane and selects it, all one undo step. Every choice is its
    own step.

    The controller follows the chosen curve: a rename or other broadcast of
    it makes the row read again; a curve being disposed is forgotten. Without
    curves or lanes (an editor without an arrangement) it offers "None" only.
    Message thread.
*/
class AutomationDropDownController : public DropDownProperty::Controller,
                                     private AttributeRelay::Listener,
                                     private Broadcaster::Listener,
                                     private Disposer<arrange::Curve*>::Listener
{
public:
    static constexpr int noneId = -2;
    static constexpr int addNewId = -1;

    /** The curves and lanes (either may be null) must outlive the controller. */
    AutomationDropDownController(ActionHandler& handler, arrange::AutomationCurves* curves, arrange::Lanes* lanes,
                                 std::shared_ptr<Accessor<AttrInt>> curveId, const Notification& notification);
    ~AutomationDropDownController() override;

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int id) override;

private:
    void attributeChanged(PersistableAttribute&) override;
    void broadcasterChanged(Broadcaster&) override { broadcastOnMessageThread(*this); }
    void disposing(arrange::Curve* curve) override;

    void follow(arrange::Curve* curve);
    void addNewCurve();
    void setCurveId(int id);

    ActionHandler& handler;
    arrange::AutomationCurves* const curves;
    arrange::Lanes* const lanes;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrInt>> accessor;
    AttrInt& curveId;
    arrange::Curve* followed = nullptr;
};
