#include "core/root/PluginProcess.h"
#include "support/HeapCounter.h"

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
} // namespace
