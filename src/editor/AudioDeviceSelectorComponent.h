#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace ryn
{

/**
    The panel for choosing and configuring the audio device and the MIDI
    inputs, shown by the standalone program's audio settings dialog. Every
    control reads the device manager's current setup and writes changes back
    to it at once; nothing here is part of the document or undoable.

    Borrows the device manager, which must outlive it. Channel counts bound how
    many input and output channels may be active; showChannelsAsStereoPairs
    lists channels two by two; hideAdvancedOptionsWithButton puts the sample
    rate and buffer size behind a button. Message thread.
*/
class AudioDeviceSelectorComponent : public juce::Component
{
public:
    /** Row height of the combo boxes and the base of the spacing. */
    static constexpr int itemHeight = 22;

    AudioDeviceSelectorComponent(juce::AudioDeviceManager& deviceManager, int minInputChannels,
                                 int maxInputChannels, int minOutputChannels, int maxOutputChannels,
                                 bool showMidiInputOptions, bool showMidiOutputSelector,
                                 bool showChannelsAsStereoPairs, bool hideAdvancedOptionsWithButton);
    ~AudioDeviceSelectorComponent() override;

    void resized() override;

private:
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;

    JUCE_DECLARE_NON_COPYABLE(AudioDeviceSelectorComponent)
};

} // namespace ryn
