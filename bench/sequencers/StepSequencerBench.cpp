#include "root/DocumentParts.h"
#include "root/PluginProcess.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "support/HeapCounter.h"
#include "values/attributes/AttrEnum.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
// One block of 512 samples at 44.1 kHz lasts 11.6 ms: the whole budget of the audio thread.
constexpr double budgetSeconds = blockSize / sampleRate;

/** A running transport at 120 BPM whose position the benchmark moves on block by block. */
class RunningPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

/**
    100 step sequencers, half mono and half poly, each playing 16 steps of
    "1/16" with a note on every step, under "Auto" while the transport runs:
    processBlock of 512 samples as a share of the block's budget, with the
    heap requests and mutex locks the audio thread made.
*/
void processBlockOfAHundredSequencers(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<PluginProcess> core(static_cast<PluginProcess*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    auto& patch = core->getDocumentParts().getPatch();
    for (int n = 0; n < 100; ++n)
    {
        const bool mono = n % 2 == 0;
        auto* op = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), mono ? 1 : 3, 0, -1,
                                                   (n % 10) * 120, (n / 10) * 80, nullptr);
        auto* pattern = dynamic_cast<pattern::RtPlaylist::Sequencer*>(op)->getPatterns()->find(0);
        pattern->quantize()->setValue(21);
        pattern->duration()->setValue(14);
        for (int step = 0; step < 16; ++step)
        {
            if (auto* monoPattern = dynamic_cast<MonoStepSequencerPattern*>(pattern))
            {
                monoPattern->triggerRow()->setValue(step, 1);
                monoPattern->pitchRow()->setValue(step, 48 + step);
            }
            else if (auto* polyPattern = dynamic_cast<PolyStepSequencerPattern*>(pattern))
            {
                polyPattern->pitches()->setCell(48 + step, step, true);
                polyPattern->pitches()->setCell(52 + step, step, true);
            }
        }
    }
    core->getDocumentParts().rebuildRuntimeSnapshot();

    RunningPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(120.0);
    core->setPlayHead(&head);
    core->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(16384);

    std::int64_t samples = 0, allocations = 0, locks = 0;
    for (auto _ : state)
    {
        midi.clear();
        head.position.setPpqPosition(double(samples) / (sampleRate / 2.0));
        HeapCounter counter;
        core->processBlock(buffer, midi);
        allocations += counter.allocations();
        locks += counter.locks();
        samples += blockSize;
    }

    state.counters["budget_share_%"] = benchmark::Counter((double)state.iterations() * budgetSeconds / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
    core->setPlayHead(nullptr);
    core->releaseResources();
}
BENCHMARK(processBlockOfAHundredSequencers)->Unit(benchmark::kMicrosecond);

} // namespace
