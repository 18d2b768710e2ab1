/*
 * A thin shell around JUCE's own device selector, which receives the constructor's arguments
 * unchanged and fills the whole component.
 */
#include "editor/AudioDeviceSelectorComponent.h"

namespace ryn
{

AudioDeviceSelectorComponent::AudioDeviceSelectorComponent(
    juce::AudioDeviceManager& deviceManager, int minInputChannels, int maxInputChannels,
    int minOutputChannels, int maxOutputChannels, bool showMidiInputOptions, bool showMidiOutputSelector,
    bool showChannelsAsStereoPairs, bool hideAdvancedOptionsWithButton)
    : selector(std::make_unique<juce::AudioDeviceSelectorComponent>(
          deviceManager, minInputChannels, maxInputChannels, minOutputChannels, maxOutputChannels,
          showMidiInputOptions, showMidiOutputSelector, showChannelsAsStereoPairs,
          hideAdvancedOptionsWithButton))
{
    selector->setItemHeight(itemHeight);
    // Adding the child does not transfer ownership; the unique_ptr keeps it.
    addAndMakeVisible(*selector);
}

AudioDeviceSelectorComponent::~AudioDeviceSelectorComponent() = default;

void AudioDeviceSelectorComponent::resized()
{
    // Local bounds start at 0, 0, as a child's position is relative to its parent.
    selector->setBounds(getLocalBounds());
}

} // namespace ryn
