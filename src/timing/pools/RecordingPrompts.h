#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace audio
{
/**
    The two questions the audio pool asks the user: a message to dismiss, and
    a folder to pick. The program asks them as JUCE dialogs (JuceRecordingPrompts,
    through the setRecording that takes a parent component); tests answer
    without a display. Message thread.
*/
class RecordingPrompts
{
public:
    virtual ~RecordingPrompts() = default;

    /** Shows the message and returns at once; `dismissed` runs once the user has closed it. */
    virtual void showMessage(const juce::String& message, std::function<void()> dismissed) = 0;

    /** Asks for a directory, starting at `start`; none when the user cancels. Blocks until answered. */
    virtual std::optional<juce::File> chooseDirectory(const juce::String& title, const juce::File& start) = 0;
};
} // namespace audio
