#pragma once

#include "foundation/text/LexicalConverter.h"
#include "hosting/graph/BuiltInProcessor.h"
#include "mappings/base/ParameterKinds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace mixer::nodes
{

/**
    The base of the built-in mixer nodes: an ordinary plug-in instance, so that
    the graph, the mixer's persistence and the mappings handle it like a hosted
    plug-in, with a fixed list of parameters in 0..1 that it saves as a JSON
    object keyed by parameter name.

    Parameter values are written on the message thread and read by the audio
    thread without a lock: each write is a store followed by a full fence. The
    list is filled by the constructor and never changes afterwards.

    Built-in nodes have no editor and no programs. Until prepareToPlay a node
    assumes 44100 Hz.
*/
class MixerNode : public BuiltInProcessor, public controller::ParameterKinds
{
public:
    static constexpr const char* formatName = "mixer-nodes";
    static constexpr const char* manufacturer = "Sorvix";
    static constexpr const char* nodeVersion = "0.7";

    /** One parameter; its name is also its key in the saved state. */
    class Parameter : public juce::HostedAudioProcessorParameter
    {
    public:
        Parameter(const juce::String& name, float defaultValue, const LexicalConverter<double>* converter);

        /** The value clamped to 0..1 (NaN gives the default), then a full fence. Any thread. */
        void store(float newValue) noexcept;
        float load() const noexcept { return value.load(std::memory_order_relaxed); }

        float getValue() const override { return load(); }
        void setValue(float newValue) override { store(newValue); }
        float getDefaultValue() const override { return defaultValue; }
        juce::String getName(int maximumStringLength) const override;
        juce::String getLabel() const override { return {}; }
        juce::String getParameterID() const override { return name; }
        /** Text forms come from the node's converter, not from here. */
        juce::String getText(float, int) const override { return {}; }
        float getValueForText(const juce::String& text) const override;

        const juce::String& getKey() const noexcept { return name; }
        const LexicalConverter<double>* getConverter() const noexcept { return converter; }

    private:
        juce::String name;
        float defaultValue;
        const LexicalConverter<double>* converter;
        std::atomic<float> value;
    };

    ~MixerNode() override;

    /** The 32-bit hash of a node name that serves as its description's uid. */
    static int uidOf(const juce::String& name) noexcept { return name.hashCode(); }

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    /** The parameters as a JSON object, one number per parameter name. Message thread. */
    void getStateInformation(juce::MemoryBlock& destData) override;

    /**
        Reads what getStateInformation wrote: a parameter missing from the
        object reads 0; stored values are clamped into 0..1. An empty or
        unparsable block returns every parameter to its default. Message thread.
    */
    void setStateInformation(const void* data, int sizeInBytes) override;

    void fillInPluginDescription(juce::PluginDescription& description) const override;

    int getNumNodeParameters() const noexcept { return static_cast<int>(params.size()); }
    /** Null for an index outside the list. */
    Parameter* getNodeParameter(int index) const noexcept;
    /** The parameter's value; 0 for an index outside the list. Any thread. */
    float getParameterValue(int index) const noexcept;
    /** Stores the value clamped to 0..1; an index outside the list is ignored. Any thread. */
    void setParameterValue(int index, float value) noexcept;

    /** The converter that turns the parameter's value into text and back; null when none was given. */
    const LexicalConverter<double>* getParameterConverter(int index) const override;

    /** True where the mappings should treat the parameter as an on/off switch. */
    bool isParameterToggle(int index) const override;

    /** Every parameter back to its default. Message thread. */
    void resetParameters() noexcept;

protected:
    explicit MixerNode(const BusesProperties& buses);

    /** For constructors only. */
    void addNodeParameter(const juce::String& name, float defaultValue,
                          const LexicalConverter<double>* converter = nullptr);

    /** The rate last given to prepareToPlay, 44100 before. Audio thread. */
    double getNodeSampleRate() const noexcept { return nodeSampleRate.load(std::memory_order_relaxed); }

private:
    std::atomic<double> nodeSampleRate{44100.0};
    std::vector<Parameter*> params; // owned by the processor's parameter tree

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MixerNode)
};

} // namespace mixer::nodes
