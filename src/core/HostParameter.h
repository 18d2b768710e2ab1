#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    One of the 256 host parameters: a normalised value 0..1 shown to the host
    as 0 to 100 "%" with two decimals. The value is an atomic float, so the
    host, the audio thread and the editor may read and write it from any thread.
*/
class HostParameter : public juce::AudioProcessorParameter
{
public:
    /** "Param" and the index padded to three digits. */
    explicit HostParameter(int index);

    float getValue() const override { return value.load(std::memory_order_relaxed); }
    void setValue(float newValue) override
    {
        value.store(juce::jlimit(0.0f, 1.0f, newValue), std::memory_order_relaxed);
    }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName(int maximumLength) const override { return name.substring(0, maximumLength); }
    juce::String getLabel() const override { return "%"; }
    juce::String getText(float normalised, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;

private:
    juce::String name;
    std::atomic<float> value{0.0f};
};
