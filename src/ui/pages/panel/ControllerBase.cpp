/*
 * Gives panel controllers one guarded route to the undo history. The commit, record and signal
 * calls first ask whether the patch still holds the operator, and commits and records then wrap
 * the edit so that it signals the operator. Two geometry helpers for drawing bordered, rounded
 * controls stand at the end.
 */
#include "ui/pages/panel/ControllerBase.h"

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/WrapperAction.h"
#include "mappings/base/TargetTags.h"
#include "patch/Patch.h"

#include <typeinfo>

namespace panel
{

ControllerBase::ControllerBase(const PanelServices& services, Operator& op)
    : services(services), op(op), operatorId(op.getId()),
      receiver(std::make_shared<SignalAccessor>(services.patch, op.getId()))
{
}

controller::Tag ControllerBase::valueTarget() const
{
    // Operator 7 gives the tag "module-7" with the attribute "value".
    return controller::makeAttributeSinkTag("module-" + juce::String(operatorId), "value");
}

bool ControllerBase::isInPatch() const
{
    // Comparing addresses also rejects a different operator that now has the same id.
    return services.patch.findOperator(operatorId) == &op;
}

std::shared_ptr<AbstractAction> ControllerBase::signalling(std::shared_ptr<AbstractAction> edit) const
{
    return makeSignallingAction(std::move(edit), receiver);
}

void ControllerBase::commit(std::shared_ptr<AbstractAction> edit, bool meld, Signalling mode)
{
    // The lambda gives the edit away, so it works for one call only; the other overload calls it
    // at most once.
    commit([&edit] { return std::move(edit); }, meld, mode);
}

void ControllerBase::commit(const std::function<std::shared_ptr<AbstractAction>()>& make, bool meld,
                            Signalling mode)
{
    if (!isInPatch())
        return;

    try
    {
        // Made inside the try, so a std::bad_cast from building the edit is caught like one from
        // performing it.
        auto edit = make();
        services.actions.performAction(mode == Signalling::on ? signalling(std::move(edit)) : std::move(edit),
                                       meld);
    }
    catch (const std::bad_cast&)
    {
        // The attribute went away between the check and the edit: nothing was changed.
    }
}

void ControllerBase::record(std::shared_ptr<AbstractAction> edit, bool meld)
{
    if (isInPatch())
        services.actions.addToHistory(signalling(std::move(edit)), meld);
}

void ControllerBase::signal()
{
    if (!isInPatch())
        return;

    if (auto* target = dynamic_cast<signals::SignalReceiver*>(&op))
        target->receiveSignal();
}

juce::Rectangle<float> insetFrame(juce::Rectangle<float> bounds, float lineWidth)
{
    const auto half = lineWidth / 2.0f;
    // The size stops at zero: a line of 12 around a 10 by 10 box gives an empty frame at an offset
    // of 6.
    return {bounds.getX() + half, bounds.getY() + half, std::max(0.0f, bounds.getWidth() - lineWidth),
            std::max(0.0f, bounds.getHeight() - lineWidth)};
}

float cappedRadius(float radius, juce::Rectangle<float> bounds)
{
    // A radius of 20 in a 50 by 30 box becomes 15.
    return std::min(radius, std::min(bounds.getWidth(), bounds.getHeight()) / 2.0f);
}

} // namespace panel
