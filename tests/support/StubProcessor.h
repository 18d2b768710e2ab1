#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{

/** The least processor a host can hold: no sound, no editor, one program, no state. Tests override what they
 * watch. Base is juce::AudioProcessor or juce::AudioPluginInstance. */
template <typename Base>
class StubOf : public Base
{
public:
    /** JUCE's default buses. */
    StubOf() = default;
    explicit StubOf(const juce::AudioProcessor::BusesProperties& buses) : Base(buses) {}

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

class StubProcessor : public StubOf<juce::AudioProcessor>
{
public:
    using StubOf::StubOf;
};

/** A stub the graph takes for a hosted plug-in of the given format, so it spreads it over render threads
 * when the format is an external one. */
class StubPluginInstance : public StubOf<juce::AudioPluginInstance>
{
public:
    explicit StubPluginInstance(const juce::AudioProcessor::BusesProperties& buses, juce::String format = "VST")
        : StubOf(buses), formatName(std::move(format))
    {
    }

    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = getName();
        d.pluginFormatName = formatName;
    }

private:
    juce::String formatName;
};

} // namespace testsupport
