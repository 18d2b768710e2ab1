/*
 * Adds an automation curve to the collection as an undoable step. The action remembers the id and
 * not the curve, because undo deletes the curve and a later perform makes a new one.
 */
#include "arrangement/AddNewCurveAction.h"

#include "arrangement/AutomationCurves.h"
#include "foundation/undo/AbstractAction.h"

namespace arrange
{
namespace
{
class AddNewCurveAction : public AbstractAction
{
public:
    AddNewCurveAction(AutomationCurves& curves, int id, const juce::String& name)
        : curves(curves), id(id), name(name)
    {
    }

    bool perform() override
    {
        // A refused id returns before the segment is inserted, so the curve that already holds the
        // id stays as it was.
        auto* curve = curves.createCurve(id, name);
        if (curve == nullptr)
            return false;

        // A curve is never without its final segment: a flat line at 0.
        curve->insertSegment(-1, 0.0, 0.5, 0);
        return true;
    }

    bool undo() override
    {
        curves.removeCurve(id);
        return true;
    }

private:
    AutomationCurves& curves;
    const int id;
    const juce::String name;
};
} // namespace

std::shared_ptr<AbstractAction> makeAddNewCurveAction(AutomationCurves& curves, int id,
                                                      const juce::String& name)
{
    return std::make_shared<AddNewCurveAction>(curves, id, name);
}

} // namespace arrange
