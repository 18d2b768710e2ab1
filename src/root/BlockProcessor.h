#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

class ControllerMapper;
class GenericMidiOutput;
class HostingParts;
class MidiSource;
class PluginCore;
class RealTimeRuntime;
class TeardownStack;
struct UgEvent;

/**
    The road of one host block through the processor core, in one place. The
    block is cut into slices no longer than the prepared block size; per slice
    the host's transport goes to the engine, the runtime does its pre-slice
    work, the slice's MIDI goes into the "Host" MIDI source and becomes engine
    events (notes, controllers, the sustain pedal), the engine runs, and the
    "Host" MIDI output and the hosted plug-in graph make the slice's MIDI,
    which goes back to the host in the same buffer.

    Owned by the real-time runtime, which builds its "Host" MIDI source and
    output and its buffers at their places in the core's construction script.
    process() runs on the audio thread and takes no lock and allocates nothing
    in ordinary use; the rest is message thread.
*/
class BlockProcessor
{
public:
    /** The longest system-exclusive message the "Host" MIDI source takes in. */
    static constexpr int maxHostSysexBytes = 4096;
    /** Every note on every channel may wait for the sustain pedal at once. */
    static constexpr int maxHeldNoteOffs = 128 * 16;

    BlockProcessor(PluginCore& core, RealTimeRuntime& runtime);
    ~BlockProcessor();

    /** The core's construction script makes these at their places; the teardown releases them. */
    void makeHostMidiSource(TeardownStack& teardown);
    void makeHostMidiOutput(TeardownStack& teardown);
    void makeSliceBuffers(TeardownStack& teardown);

    /** The "Host" source and output, which the runtime registers under that name. */
    const std::shared_ptr<MidiSource>& getHostMidiSource() const noexcept { return hostMidiSource; }
    const std::shared_ptr<GenericMidiOutput>& getHostMidiOutput() const noexcept { return hostMidiOutput; }

    /** Reaches the hosted graph and the learn mode; disconnect() lets go of them. */
    void connect(HostingParts& hosting, ControllerMapper& learnMode);
    void disconnect();

    /** Under the callback lock: the slice length and the rate that the load is measured against. */
    void prepare(double sampleRate, int blockSize);

    /** Audio thread: processes one host block in place, audio and MIDI. */
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** A host parameter's applied value becomes an engine event; the learn mode sees it.
        The thread that set the value, the audio thread included.
    */
    void handleParameterChange(int samplePos, int parameterIndex, float value);

private:
    struct HeldNoteOff
    {
        juce::uint8 note;
        juce::uint8 channel;
    };

    /** The slice's channels as the engine reads them (32 entries, unused ones null) and the same as a buffer.
     */
    void processSlice(float* const* channels, juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi);
    void takeSliceTransport(int offset, int sliceLength);
    void copyIntoHostSource(const juce::MidiBuffer& sliceMidi);
    void translateMidi(const juce::MidiBuffer& sliceMidi);
    void releaseHeldNotes(int samplePos);
    void handleNoteOn(int samplePos, int note, int channel);
    void handleNoteOff(int samplePos, int note, int channel);
    void handleController(int samplePos, int number, int channel, float value);
    void finishBlock(juce::int64 startTicks, int numSamples, const juce::MidiBuffer& midi);
    void renderHostedGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi, bool panic);
    void measureLoad(juce::int64 startTicks, int numSamples);

    PluginCore& core;
    RealTimeRuntime& runtime;
    HostingParts* hosting = nullptr;
    ControllerMapper* learnMode = nullptr;

    std::shared_ptr<MidiSource> hostMidiSource;
    std::shared_ptr<GenericMidiOutput> hostMidiOutput;
    std::optional<juce::MidiBuffer> graphMidi, panicMidi;

    // The most output channels the engine and the hosted graph process.
    static constexpr int maxChannels = 32;

    juce::MidiBuffer sliceMidi, outputMidi;
    juce::AudioBuffer<float> cutSlice;
    std::vector<UgEvent> pendingEvents;
    std::vector<HeldNoteOff> heldNoteOffs;
    bool sustainHeld = false;
    int preparedBlockSize = 128;
    float sampleRate = 1000.0f;
    int staleSamples = 0;
    double lastPpq = 0.0;
    float cpuLoad = 0.0f;

    JUCE_DECLARE_NON_COPYABLE(BlockProcessor)
};
