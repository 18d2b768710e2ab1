/*
 * Replays one parameter change in either direction: perform() and undo() hand the new or the old
 * value to apply(), which looks the processor up afresh each time.
 */
#include "hosting/graph/SetParameterAction.h"

#include <typeinfo>

SetParameterAction::SetParameterAction(std::shared_ptr<Accessor<juce::AudioProcessor>> t, int index, float before,
                                       float after)
    : target(std::move(t)), parameterIndex(index), oldValue(before), newValue(after)
{
}

juce::AudioProcessor* SetParameterAction::resolve() const
{
    // A std::bad_cast from the accessor counts as a missing processor, so callers only test for
    // null.
    try
    {
        return target != nullptr ? target->get() : nullptr;
    }
    catch (const std::bad_cast&)
    {
        return nullptr;
    }
}

void SetParameterAction::apply(float value) const
{
    // juce::Array gives null for an index out of range, so a processor with fewer parameters is
    // left alone.
    if (auto* processor = resolve())
        if (auto* parameter = processor->getParameters()[parameterIndex])
            parameter->setValueNotifyingHost(value);
}

bool SetParameterAction::perform()
{
    apply(newValue);
    return true;
}

bool SetParameterAction::undo()
{
    apply(oldValue);
    return true;
}

bool SetParameterAction::canMeldWith(const MeldableAction* later) const
{
    const auto* other = dynamic_cast<const SetParameterAction*>(later);
    return other != nullptr && other->parameterIndex == parameterIndex && other->resolve() == resolve();
}

void SetParameterAction::meldWith(const MeldableAction* later)
{
    // oldValue stays: 0.2 to 0.5 melded with 0.5 to 0.9 becomes 0.2 to 0.9.
    if (const auto* other = dynamic_cast<const SetParameterAction*>(later))
        newValue = other->newValue;
}
