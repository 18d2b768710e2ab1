#pragma once

#include "core/root/PluginProcess.h"
#include "ugen/Module.h"
#include "ugen/UgEngine.h"
#include "ugen/UgEngineImpl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** Stands at the sequencer module's address and keeps the engine events it
    receives, with the index of the slice they came in, in fixed storage.
*/
class EventProbeModule : public Module
{
public:
    static constexpr int type = 990001;

    struct Received
    {
        int slice = 0;
        UgEvent event{0};
    };

    EventProbeModule()
    {
        alwaysRender = true;
        wantsBeginBlock = true;
    }

    void declarePorts() override {}
    bool beginBlock() override
    {
        ++slices;
        return true;
    }
    bool prepare() override { return true; }
    void render(int) override {}
    void handleEvent(const UgEvent& e) override
    {
        if (e.getType() < UgEvent::hostParameter || count == (int)received.size())
            return;
        received[(size_t)count++] = {slices - 1, e};
    }

    std::vector<Received> of(int eventType) const
    {
        std::vector<Received> matching;
        for (int i = 0; i < count; ++i)
            if (received[(size_t)i].event.getType() == eventType)
                matching.push_back(received[(size_t)i]);
        return matching;
    }

    void clear() noexcept
    {
        count = 0;
        slices = 0;
    }

    int slices = 0;
    int count = 0;
    std::array<Received, 1024> received;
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
    that its post-slice work adds at a chosen slice and sample.
*/
class ProbedProcess : public PluginProcess
{
public:
    std::array<int, 64> sliceLengths{};
    int numSlices = 0;
    int injectSlice = -1, injectSample = 0;

    void startCounting() noexcept { numSlices = 0; }

protected:
    void beginSlice(float rate, int numSamples) override
    {
        if (numSlices < (int)sliceLengths.size())
            sliceLengths[(size_t)numSlices] = numSamples;
        ++numSlices;
        PluginProcess::beginSlice(rate, numSamples);
    }

    void renderHostedGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi) override
    {
        PluginProcess::renderHostedGraph(slice, sliceMidi);
        if (numSlices - 1 == injectSlice)
            sliceMidi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8)99), injectSample);
    }
};

/** A probed core in the plug-in form with the event probe at (chain -2, id 3),
    the sequencer module's address.
*/
struct BlockRig
{
    explicit BlockRig(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
        core = std::make_unique<ProbedProcess>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

        auto& engine = core->getEngine();
        engine.registerModuleType(EventProbeModule::type,
                                  [] { return std::make_unique<EventProbeModule>(); });
        engine.createModule(EventProbeModule::type, UgEvent::inputChain, PluginProcess::sequencerModuleId);
        probe = dynamic_cast<EventProbeModule*>(
            engine.findModule(UgEvent::inputChain, PluginProcess::sequencerModuleId));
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
        if (probe != nullptr)
            probe->clear();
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
    EventProbeModule* probe = nullptr;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
