#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{

/** The least processor a host can hold: no sound, no editor, one program, no state. Tests override what they
 * watch. */
class StubProcessor : public juce::AudioProcessor
{
public:
    /** JUCE's default buses. */
    StubProcessor() = default;
    explicit StubProcessor(const BusesProperties& buses) : juce::AudioProcessor(buses) {}

    const juce::String getName() const override { return "Stub"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

} // namespace testsupport
