#pragma once

#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/properties/SpinnerProperty.h"

#include <memory>

class ActionHandler;
class AttributeSubscriptions;
class CnAttrInt;

/**
    The "Steps" spinner of a sequence whose begin and end step indexes must stay
    inside its step count: setting a count sets the count and clamps begin and
    end into 0 .. count - 1 in one undoable step, melding with a quick earlier
    one, so that a run of clicks undoes as one and begin and end come back with
    it. Only the count is watched, through the editor's subscriptions. Edits
    made once the sequence has left the patch do nothing. Message thread.
*/
class SeqStepsSpinnerController : public SpinnerProperty::Controller, private AttributeRelay::Listener
{
public:
    /** Each accessor must find its attribute now (std::bad_cast otherwise). */
    SeqStepsSpinnerController(ActionHandler& handler, std::shared_ptr<Accessor<CnAttrInt>> count,
                              std::shared_ptr<Accessor<CnAttrInt>> begin,
                              std::shared_ptr<Accessor<CnAttrInt>> end,
                              AttributeSubscriptions& subscriptions);
    ~SeqStepsSpinnerController() override;

    void setValue(double x) override;
    double getValue() override;
    double getMinimum() override { return 1.0; }
    double getMaximum() override;

private:
    void attributeChanged(PersistableAttribute&) override;

    ActionHandler& handler;
    std::shared_ptr<Accessor<CnAttrInt>> countAccessor, beginAccessor, endAccessor;
    CnAttrInt& count;
    AttributeRelay relay{*this};
};
