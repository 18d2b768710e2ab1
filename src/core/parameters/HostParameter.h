#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ParameterManager;

/**
    One host parameter as the host sees it: a juce::AudioProcessorParameter
    that forwards to a slot of the core's ParameterManager. The host's set call
    is ParameterManager::setValue at sample offset 0; texts longer than 15
    characters are cut to 16; fewer than 2 steps are reported as continuous
    (0x7FFFFFFF); a parameter restored in the second pass is a meta parameter.

    Values may be read and set from any thread (the host's, the audio thread);
    names and texts are read on the host's threads as JUCE allows.
*/
class HostParameter : public juce::AudioProcessorParameter
{
public:
    /** Forwards to slot `index` of the manager, which must outlive the parameter. */
    HostParameter(ParameterManager& manager, int index);

    /** Adds one forwarding parameter per slot of the manager (its count at
        the time of the call) to the processor, which owns them. Message
        thread, before the processor is handed to a host; call once.
    */
    static void addAll(juce::AudioProcessor& processor, ParameterManager& manager);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumLength) const override;
    juce::String getLabel() const override;
    juce::String getText(float normalised, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;
    int getNumSteps() const override;
    bool isMetaParameter() const override;

private:
    ParameterManager& manager;
    const int index;

    JUCE_DECLARE_NON_COPYABLE(HostParameter)
};
