#include "arrangement/CurveActions.h"

#include "arrangement/AutomationCurves.h"
#include "foundation/undo/AbstractAction.h"

#include <functional>

namespace arrange
{

namespace
{
/** Applies one of two values to the curve found by id: the new one on perform, the old one on undo. */
template <typename T>
class CurveValueAction : public AbstractAction
{
public:
    using Setter = std::function<void(Curve&, const T&)>;

    CurveValueAction(AutomationCurves& curves, int curveId, T oldValue, T newValue, Setter setter)
        : curves(curves), curveId(curveId), oldValue(std::move(oldValue)), newValue(std::move(newValue)),
          setter(std::move(setter))
    {
    }

    bool perform() override { return apply(newValue); }
    bool undo() override { return apply(oldValue); }

private:
    bool apply(const T& value)
    {
        auto* curve = curves.find(curveId);
        if (curve == nullptr)
            return false;
        setter(*curve, value);
        return true;
    }

    AutomationCurves& curves;
    const int curveId;
    const T oldValue;
    const T newValue;
    const Setter setter;
};
} // namespace

std::shared_ptr<AbstractAction> makeCurveRenameAction(AutomationCurves& curves, int curveId,
                                                      const juce::String& oldName,
                                                      const juce::String& newName)
{
    return std::make_shared<CurveValueAction<juce::String>>(
        curves, curveId, oldName, newName, [](Curve& c, const juce::String& n) { c.setName(n); });
}

std::shared_ptr<AbstractAction> makeColourCurveAction(AutomationCurves& curves, int curveId,
                                                      juce::Colour oldColour, juce::Colour newColour)
{
    return std::make_shared<CurveValueAction<juce::Colour>>(curves, curveId, oldColour, newColour,
                                                            [](Curve& c, const juce::Colour& colour)
                                                            { c.setColour(colour); });
}

std::shared_ptr<AbstractAction> makeCurveEnablementAction(AutomationCurves& curves, int curveId, bool enabled)
{
    const auto* curve = curves.find(curveId);
    const bool old = curve != nullptr && curve->isEnabled();
    return std::make_shared<CurveValueAction<bool>>(curves, curveId, old, enabled,
                                                    [](Curve& c, const bool& on) { c.setEnabled(on); });
}

} // namespace arrange
