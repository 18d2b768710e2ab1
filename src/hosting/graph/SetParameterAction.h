#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The undoable change of one parameter of a processor in the hosting graph,
    a hosted plug-in or a built-in mixer node, given as normalised values.

    The target is found again through its accessor on every perform and undo,
    so the action keeps working after the plug-in has been re-created at its
    node. A change of the same parameter of the same processor melds into it:
    a whole drag is one undo step back to the value before it. Performing or
    undoing after the processor has gone does nothing and still succeeds.

    Message thread.
*/
class SetParameterAction : public MeldableAction
{
public:
    SetParameterAction(std::shared_ptr<Accessor<juce::AudioProcessor>> target, int parameterIndex, float oldValue,
                       float newValue);

    bool perform() override;
    bool undo() override;
    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    /** Null when the processor is gone. */
    juce::AudioProcessor* resolve() const;
    void apply(float value) const;

    std::shared_ptr<Accessor<juce::AudioProcessor>> target;
    int parameterIndex;
    float oldValue;
    float newValue;
};
