#include "root/PluginProcess.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "patch/cables/CableId.h"
#include "patch/Patch.h"
#include "support/HeapCounter.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
// One block of 512 samples at 44.1 kHz lasts 11.6 ms: the whole budget of the audio thread.
constexpr double budgetSeconds = blockSize / sampleRate;

std::unique_ptr<PluginProcess> makeCore()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<PluginProcess> core(static_cast<PluginProcess*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return core;
}

/** The time of one block as a share of its budget, in percent. */
void reportShareOfBudget(benchmark::State& state)
{
    // A rate inverted is seconds per unit: with one unit per 1 % of the budget, percent.
    state.counters["budget_share_%"] =
        benchmark::Counter((double)state.iterations() * budgetSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void processBlockOfAnEmptyPatch(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto core = makeCore();
    core->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);

    std::int64_t allocations = 0, locks = 0;
    for (auto _ : state)
    {
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 100);
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), 300);
        HeapCounter counter;
        core->processBlock(buffer, midi);
        allocations += counter.allocations();
        locks += counter.locks();
    }

    reportShareOfBudget(state);
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
    core->releaseResources();
}
BENCHMARK(processBlockOfAnEmptyPatch)->Unit(benchmark::kMicrosecond);

/** 500 pairs of a MIDI input on "Host" and a MIDI output (1,000 operators):
    each of the block's 16 host notes (8 note-ons, 8 note-offs) passes through every pair; the first
    pair's output sends to "Host", the others to no device, so the host gets
    the notes once.
*/
void processBlockOfAThousandMidiOperators(benchmark::State& state)
{
    const int notePairs = static_cast<int>(state.range(0)) / 2;
    juce::ScopedJuceInitialiser_GUI juce;
    auto core = makeCore();
    auto& patch = core->getDocumentParts().getPatch();
    for (int pair = 0; pair < 500; ++pair)
    {
        auto* input = dynamic_cast<MidiInputOperator*>(patch.createAndActivateOperator(
            patch.nextFreeId(), patch.nextSerial(), MidiInputOperator::typeId, 0, -1, 0, 0, nullptr));
        auto* output = dynamic_cast<MidiOutputOperator*>(
            patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 7, 0, -1, 0, 0, nullptr));
        if (input == nullptr || output == nullptr)
        {
            state.SkipWithError("the MIDI operators could not be made");
            return;
        }
        input->getDeviceAttribute().setValue("Host");
        output->getDeviceAttribute().setValue(pair == 0 ? "Host" : "None");
        for (int kind = 0; kind < 3; ++kind)
        {
            const patch::CableId cable(input->getId(), 0, output->getId(), 0, kind);
            if (patch.isCableValid(cable) && patch.addCable(cable))
                break;
        }
    }
    core->getDocumentParts().rebuildRuntimeSnapshot();
    core->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 20);

    std::int64_t allocations = 0, locks = 0, returned = 0;
    for (auto _ : state)
    {
        midi.clear();
        for (int i = 0; i < notePairs; ++i)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 60 + i, (juce::uint8)100), i * 60);
            midi.addEvent(juce::MidiMessage::noteOff(1, 60 + i), i * 60 + 30);
        }
        HeapCounter counter;
        core->processBlock(buffer, midi);
        allocations += counter.allocations();
        locks += counter.locks();
        returned += midi.getNumEvents();
    }

    reportShareOfBudget(state);
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
    state.counters["returned_events_per_block"] =
        state.iterations() > 0 ? (double)returned / (double)state.iterations() : 0.0;
    core->releaseResources();
}
// With no notes it shows what the operators cost by merely ticking.
BENCHMARK(processBlockOfAThousandMidiOperators)->Arg(16)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace
