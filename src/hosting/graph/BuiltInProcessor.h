#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The base of the processors that ship with the program (the graph's I/O
    doors, the mixer's nodes): plug-in instances, so that the graph and the
    mixer's persistence handle them like hosted plug-ins, but without an
    editor, programs, a tail or, unless a subclass keeps one, any state.

    Subclasses override what they do have.
*/
class BuiltInProcessor : public juce::AudioPluginInstance
{
public:
    double getTailLengthSeconds() const override { return 0.0; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

protected:
    using juce::AudioPluginInstance::AudioPluginInstance;
};
