#pragma once

#include "foundation/undo/MeldableAction.h"
#include "foundation/parameters/ParameterChanger.h"

#include <memory>

/**
    The change of one host parameter, bracketed as a host change gesture. Melds
    with a later change of the same parameter index, keeping its own old value and
    taking the later new value.
*/
class ParamChangeAction : public MeldableAction
{
public:
    /** The changer is not owned and must outlive the action. */
    ParamChangeAction(ParameterChanger& owner, int parameterIndex, float oldValue, float newValue);

    /** Sets the new value; always true. */
    bool perform() override;

    /** Sets the old value; always true. */
    bool undo() override;

    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    void apply(float value);

    ParameterChanger& owner;
    int parameterIndex;
    float oldValue;
    float newValue;
};

/** A new, unperformed ParamChangeAction. */
std::unique_ptr<AbstractAction> makeParamChangeAction(ParameterChanger& owner, int parameterIndex,
                                                      float oldValue, float newValue);
