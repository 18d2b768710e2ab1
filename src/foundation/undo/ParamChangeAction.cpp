/*
 * Sets one parameter to a stored value, the new one for perform() and the old one for undo(), both
 * through apply(), so the host sees an undo as a change gesture too.
 */
#include "foundation/undo/ParamChangeAction.h"

ParamChangeAction::ParamChangeAction(ParameterChanger& ownerToUse, int index, float oldValueToUse,
                                     float newValueToUse)
    : owner(ownerToUse), parameterIndex(index), oldValue(oldValueToUse), newValue(newValueToUse)
{
}

bool ParamChangeAction::perform()
{
    apply(newValue);
    return true;
}

bool ParamChangeAction::undo()
{
    apply(oldValue);
    return true;
}

void ParamChangeAction::apply(float value)
{
    // The value has to be set between begin and end with the same index, or the host would see a
    // change outside its gesture.
    owner.beginParameterChangeGesture(parameterIndex);
    owner.setParameterNotifyingHost(parameterIndex, value);
    owner.endParameterChangeGesture(parameterIndex);
}

bool ParamChangeAction::canMeldWith(const MeldableAction* later) const
{
    auto* other = dynamic_cast<const ParamChangeAction*>(later);
    return other != nullptr && other->parameterIndex == parameterIndex;
}

void ParamChangeAction::meldWith(const MeldableAction* later)
{
    // A change from 0.2 to 0.5 that absorbs one from 0.5 to 0.9 becomes 0.2 to 0.9; the later old
    // value is dropped.
    newValue = dynamic_cast<const ParamChangeAction&>(*later).newValue;
}

std::unique_ptr<AbstractAction> makeParamChangeAction(ParameterChanger& owner, int parameterIndex,
                                                      float oldValue, float newValue)
{
    return std::make_unique<ParamChangeAction>(owner, parameterIndex, oldValue, newValue);
}
