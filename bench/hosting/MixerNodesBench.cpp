#include "hosting/mixer/nodes/DeviceMidiInputNode.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "hosting/mixer/nodes/PannerNode.h"
#include "hosting/mixer/nodes/TrackInputNode.h"
#include "hosting/mixer/nodes/TrackMidiInputNode.h"
#include "hosting/mixer/nodes/TrackOutputNode.h"
#include "hosting/mixer/nodes/VolumeNode.h"
#include "support/HeapCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace mixer::nodes;

constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
// One block of 512 samples at 44.1 kHz lasts 11.6 ms: the whole budget of the audio thread.
constexpr double budgetSeconds = blockSize / sampleRate;

/** Every track heard, as the mixer's group would say with no solo anywhere. */
class NoSolo : public MuteSoloNode::Group
{
public:
    bool isAudible(const juce::AudioProcessor& node, bool) override { return !MuteSoloNode::isMuted(node); }
};

/** The eight fixed nodes of one track, in the order the graph renders them, with the track's audio. */
struct TrackNodes
{
    explicit TrackNodes(MuteSoloNode::Group& group) : source(2, blockSize), audio(2, blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                source.setSample(c, i, static_cast<float>((i * 7919 + c * 104729) % 2000) / 1000.0f - 1.0f);
        muteSolo.setGroup(&group);
        panner.setParameterValue(0, 0.3f);
        volume.setParameterValue(0, 0.7f);
        for (auto* node : all())
            node->prepareToPlay(sampleRate, blockSize);
    }

    std::vector<juce::AudioProcessor*> all()
    {
        return {&input, &bus, &deviceInput, &panner, &volume, &muteSolo, &meter, &output};
    }

    void render(juce::MidiBuffer& midi)
    {
        // What the graph's copy from the track's source would leave in the buffer.
        audio.copyFrom(0, 0, source, 0, 0, blockSize);
        audio.copyFrom(1, 0, source, 1, 0, blockSize);

        midi.clear();
        input.processBlock(audio, midi);
        bus.processBlock(audio, midi);
        deviceInput.processBlock(audio, midi);
        panner.processBlock(audio, midi);
        volume.processBlock(audio, midi);
        muteSolo.processBlock(audio, midi);
        meter.processBlock(audio, midi);
        output.processBlock(audio, midi);
    }

    TrackInputNode input;
    TrackMidiInputNode bus;
    DeviceMidiInputNode deviceInput;
    PannerNode panner;
    VolumeNode volume;
    MuteSoloNode muteSolo;
    DigitalLevelMeterNode meter;
    TrackOutputNode output;
    juce::AudioBuffer<float> source, audio;
};

/** The time of one block as a share of its budget, in percent. */
void reportShareOfBudget(benchmark::State& state)
{
    // A rate inverted is seconds per unit: with one unit per 1 % of the budget, percent.
    state.counters["budget_share_%"] =
        benchmark::Counter((double)state.iterations() * budgetSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Tracks' fixed nodes, then the master summing into the device's main pair. */
void fixedNodesOfTracksAndTheMaster(benchmark::State& state)
{
    const int numTracks = static_cast<int>(state.range(0));
    NoSolo group;
    std::vector<std::unique_ptr<TrackNodes>> tracks;
    for (int t = 0; t < numTracks; ++t)
        tracks.push_back(std::make_unique<TrackNodes>(group));

    MasterVolumeNode master;
    master.getBus(false, 0)->enable();
    master.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> masterBuffer(MasterVolumeNode::numSlots, blockSize);

    juce::MidiBuffer midi;
    midi.ensureSize(4096);

    std::int64_t allocations = 0, locks = 0;
    for (auto _ : state)
    {
        HeapCounter counter;
        masterBuffer.clear();
        for (auto& track : tracks)
        {
            track->render(midi);
            masterBuffer.addFrom(0, 0, track->audio, 0, 0, blockSize);
            masterBuffer.addFrom(1, 0, track->audio, 1, 0, blockSize);
        }
        master.processBlock(masterBuffer, midi);
        benchmark::DoNotOptimize(masterBuffer.getReadPointer(0));
        allocations += counter.allocations();
        locks += counter.locks();
    }

    reportShareOfBudget(state);
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
}
BENCHMARK(fixedNodesOfTracksAndTheMaster)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
