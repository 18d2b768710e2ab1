#pragma once

#include "timing/pools/RecordingPrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace audio
{
/**
    The prompts as JUCE dialogs: an asynchronous message box titled with the
    product's name and a native directory chooser. The parent, when given,
    must outlive the prompts; a message dismissed after the parent has gone
    calls nothing.
*/
class JuceRecordingPrompts : public RecordingPrompts
{
public:
    explicit JuceRecordingPrompts(juce::Component* parent = nullptr);

    void showMessage(const juce::String& message, std::function<void()> dismissed) override;
    std::optional<juce::File> chooseDirectory(const juce::String& title, const juce::File& start) override;

private:
    juce::Component::SafePointer<juce::Component> parent;
    bool hadParent;
};
} // namespace audio
