#pragma once

#include "core/runtime/SequencerModule.h"
#include "root/PluginProcess.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEngineImpl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** Takes the engine events that the sequencer module hands to the controller
    mappings, in fixed storage, with the slice they came in and, from the
    engine's chunk boundaries, the sample at which the engine delivered them.
*/
class EngineEventProbe : public SequencerModule::Mappings, public ChunkListener
{
public:
    struct Received
    {
        int type = 0, slice = 0, time = -1;
        int arg1 = 0, arg2 = 0, intValue = 0;
        float floatValue = 0.0f;
    };

    void handlePluginParameter(int index, double value) override
    {
        add({UgEvent::hostParameter, 0, -1, 0, 0, index, (float)value});
    }
    void handleNoteOn(int channel, int note) override { add({UgEvent::noteOn, 0, -1, note, channel}); }
    void handleNoteOff(int channel, int note) override { add({UgEvent::noteOff, 0, -1, note, channel}); }
    void handleMidiCc(int channel, int controller, int value) override
    {
        add({UgEvent::controller, 0, -1, controller, channel, value});
    }
    void handleAutomationCurve(int, double) override {}

    void chunkRendered(int offset, int) override
    {
        for (int i = untimed; i < count; ++i)
            received[(size_t)i].time = offset;
        untimed = count;
    }

    std::vector<Received> of(int eventType) const
    {
        std::vector<Received> matching;
        for (int i = 0; i < count; ++i)
            if (received[(size_t)i].type == eventType)
                matching.push_back(received[(size_t)i]);
        return matching;
    }

    void clear() noexcept { count = untimed = 0; }

    const int* slices = nullptr;
    int count = 0;
    std::array<Received, 1024> received{};

private:
    void add(Received r) noexcept
    {
        if (count == (int)received.size())
            return;
        r.slice = slices != nullptr ? *slices - 1 : 0;
        received[(size_t)count++] = r;
    }

    int untimed = 0;
};

/** A play head the test sets up field by field. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!answers)
            return {};
        return position;
    }

    bool answers = true;
    PositionInfo position;
};

/** The concrete core with probes: the slice lengths it was cut into, and MIDI
    that the "Host" output sends at a chosen slice and sample. A MIDI source of
    its own sees every slice, as each source is filled once per slice ahead of
    the engine.
*/
class ProbedProcess : public PluginProcess
{
public:
    ProbedProcess()
    {
        auto& blocks = getRuntime().getBlockProcessor();
        getRuntime().getMidiSourceRegistry().add("Slice probe",
                                                  std::make_shared<SliceProbe>(*this, *blocks.getHostMidiOutput()));
    }

    std::array<int, 64> sliceLengths{};
    int numSlices = 0;
    int injectSlice = -1, injectSample = 0;

    void startCounting() noexcept { numSlices = 0; }

private:
    class SliceProbe : public MidiSource
    {
    public:
        SliceProbe(ProbedProcess& owner, GenericMidiOutput& hostOutput) : owner(owner), hostOutput(hostOutput)
        {
            injected.ensureSize(64);
        }

        void fillBlock(const juce::MidiBuffer&, int numSamples) override
        {
            if (owner.numSlices < (int)owner.sliceLengths.size())
                owner.sliceLengths[(size_t)owner.numSlices] = numSamples;
            if (owner.numSlices++ != owner.injectSlice)
                return;
            injected.clear();
            injected.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8)99), owner.injectSample);
            hostOutput.send(injected, 44100.0, 0);
        }

    private:
        ProbedProcess& owner;
        GenericMidiOutput& hostOutput;
        juce::MidiBuffer injected;
    };
};

/** A probed core in the plug-in form whose sequencer module (chain -2, id 3)
    hands the engine events to the probe.
*/
struct BlockRig
{
    explicit BlockRig(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
        core = std::make_unique<ProbedProcess>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

        auto* sequencer = core->getRuntime().getSequencerModule();
        if (sequencer != nullptr)
        {
            auto services = sequencer->getServices();
            services.mappings = &eventProbe;
            sequencer->setServices(services);
            probe = &eventProbe;
        }
        eventProbe.slices = &core->numSlices;
        core->getEngine().setChunkListener(&eventProbe);
    }

    /** Prepares and runs one empty block, so that what the core posted while it
        was built (every parameter's value of the default document) is behind.
    */
    void prepare(int blockSize, double rate = 44100.0)
    {
        core->prepareToPlay(rate, blockSize);
        buffer.setSize(2, 8192);
        midi.ensureSize(16384);
        process(blockSize);
        midi.clear();
        core->startCounting();
        eventProbe.clear();
    }

    /** One block of n samples with the given MIDI; returns the MIDI handed back. */
    juce::MidiBuffer& process(int numSamples)
    {
        buffer.setSize(2, numSamples, false, false, true);
        buffer.clear();
        core->processBlock(buffer, midi);
        return midi;
    }

    const UgTransport& transport() const { return *core->getEngine().getImpl()->getTransport(); }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<ProbedProcess> core;
    EngineEventProbe eventProbe;
    EngineEventProbe* probe = nullptr;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
