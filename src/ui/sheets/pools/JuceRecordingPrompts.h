#pragma once

#include "timing/pools/RecordingPrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace audio
{
/**
    The prompts as JUCE dialogs: an asynchronous message box titled with the
    product's name and a native directory chooser. A message dismissed after
    the parent (when one was given) has gone calls nothing. When held by a
    shared pointer, a pending message keeps the prompts alive until it is
    dismissed, so that its caller need not.
*/
class JuceRecordingPrompts : public RecordingPrompts,
                             public std::enable_shared_from_this<JuceRecordingPrompts>
{
public:
    explicit JuceRecordingPrompts(juce::Component* parent = nullptr);

    void showMessage(const juce::String& message, std::function<void()> dismissed) override;
    std::optional<juce::File> chooseDirectory(const juce::String& title, const juce::File& start) override;

private:
    juce::Component::SafePointer<juce::Component> parent;
    bool hadParent;
};

class AudioPool;

/**
    Arms or disarms recording as the record buttons and the toggle-recording
    command do: the questions of audio::setRecording asked with JUCE dialogs
    tied to `parent` (may be null). The pool must outlive a pending message.
    Message thread.
*/
void setRecording(bool on, AudioPool& pool, juce::Component* parent);
} // namespace audio
