/*
 * Measures what it costs to run audio processors inside a graph, one 512-sample block per
 * iteration. The two wide benchmarks build the same network of stub effects, once in Graph and
 * once in JUCE's own graph, and hand it to one shared loop so that their times can be compared.
 * The two synthesiser benchmarks start eight notes before the timing and then render blocks
 * without new MIDI, once by direct call and once through a graph. A graph gets its layout, nodes
 * and connections first, and is then prepared, run and released.
 */
#include "hosting/graph/MivoAudioProcessorGraph.h"
#include "support/StubProcessor.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Graph = MivoAudioProcessorGraph;
using IO = Graph::AudioGraphIOProcessor;

// At 44,100 Hz a block of 512 samples lasts about 11.6 ms, which is the time real-time playback
// would leave for one iteration.
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
constexpr int chains = 64;
// With 64 chains this makes 256 effects. Keep it at 10 or below: the node ids in BM_WideGraph
// leave ten numbers per chain.
constexpr int chainLength = 4;

/** A stereo effect that costs about what a light plug-in does: eight filters in a row per channel.
    It says it is a VST plug-in, so that the graph spreads its chains over the render threads. */
class CostlyEffect : public testsupport::StubPluginInstance
{
public:
    CostlyEffect()
        : StubPluginInstance(BusesProperties()
                                        .withInput("In", juce::AudioChannelSet::stereo(), true)
                                        .withOutput("Out", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Costly"; }
    // Clears the filter memory, so that a run starts from silence and not from what an earlier run
    // left behind.
    void prepareToPlay(double, int) override { std::fill(std::begin(state), std::end(state), 0.0f); }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer&) override
    {
        for (int c = 0; c < 2; ++c)
        {
            auto* data = audio.getWritePointer(c);
            // The 16 state values are split by channel: 0 to 7 belong to the left, 8 to 15 to the
            // right. The buffer must have at least two channels.
            auto* s = state + 8 * c;
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                float x = data[i];
                for (int k = 0; k < 8; ++k)
                {
                    // A one-pole low-pass that moves 31% of the way to its input, then feeds the
                    // next stage with a slight gain. From silence an input of 1.0 gives s[0] =
                    // 0.31 and passes on 0.3131. Because a sample needs the state the previous one
                    // left, the samples have to be worked through in order.
                    s[k] += 0.31f * (x - s[k]);
                    x = s[k] * 1.01f;
                }
                // Soft limit that keeps the output between -1 and 1 whatever the filters deliver:
                // 1.0 becomes 0.5, and 3.0 becomes 0.75.
                data[i] = x / (1.0f + std::abs(x));
            }
        }
    }
    bool acceptsMidi() const override { return false; }

private:
    float state[16] = {};
};

/** Where the 64 chains meet: the graph sums what reaches each of its two inputs; it passes that on. */
class Sum : public CostlyEffect
{
public:
    // Leaves the buffer as it is, so the sum already in it becomes the output. This replaces the
    // costly filters inherited from the base class.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        // Gives another format than the effects in the chains, so this node does not present
        // itself as a VST plug-in like them.
        d.name = "Sum";
        d.pluginFormatName = "Internal";
    }
};

/** An eight-voice sine synthesiser: a note starts a voice, its note off ends it. */
class SineSynth : public testsupport::StubPluginInstance
{
public:
    SineSynth() : StubPluginInstance(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Sines"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        // The messages are applied before a sample is rendered, so a note sounds from the start of
        // the block whatever its position in it.
        for (const auto meta : midi)
        {
            const auto message = meta.getMessage();
            if (message.isNoteOn())
            {
                // Voices are handed out in turn: the first eight notes take voices 0 to 7, and a
                // ninth would take voice 0 again and go on from its current phase.
                auto& voice = voices[next++ % 8];
                // Phase advance per sample in radians. Note 69 is 440 Hz, which gives 2 pi * 440 /
                // 44100, about 0.0627. The rate is the file's constant, not the one passed to
                // prepareToPlay.
                voice.step = 2.0f * juce::MathConstants<float>::pi *
                             static_cast<float>(juce::MidiMessage::getMidiNoteInHertz(message.getNoteNumber()) / sampleRate);
                voice.on = true;
            }
        }
        // The voices below add to the buffer, so what the caller left in it has to go first.
        audio.clear();
        auto* left = audio.getWritePointer(0);
        auto* right = audio.getWritePointer(1);
        for (auto& voice : voices)
        {
            if (!voice.on)
                continue;
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // At a peak of 0.1 per voice, eight voices together stay within 0.8.
                const auto value = 0.1f * std::sin(voice.phase);
                left[i] += value;
                right[i] += value;
                // Wrapping at 2 pi keeps the phase small, so that a float stays precise however
                // long the voice sounds.
                voice.phase = std::fmod(voice.phase + voice.step, 2.0f * juce::MathConstants<float>::pi);
            }
        }
    }

private:
    struct Voice
    {
        float phase = 0.0f, step = 0.0f;
        bool on = false;
    };
    Voice voices[8];
    int next = 0;
};

/** Keeps the calling thread, and every thread it starts, on the first cores. */
void pinToCores(int cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c)
        CPU_SET(c, &set);
    // Process id 0 means the calling thread. Threads started afterwards inherit the mask and those
    // already running keep theirs, so the pinning has to come before the graph is made.
    sched_setaffinity(0, sizeof(set), &set);
}

void unpin()
{
    pinToCores(static_cast<int>(std::thread::hardware_concurrency()));
}

juce::AudioBuffer<float> noise()
{
    juce::AudioBuffer<float> block(2, blockSize);
    // The fixed seed gives the same samples in every run, which keeps the benchmarks comparable. A
    // random 0.75 becomes 0.5 in the range from -1 to 1.
    juce::Random random(42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    return block;
}

// Takes the common base class, so that both kinds of graph go through the same loop. The graph
// must already be prepared for two channels and blockSize samples.
void runBlocks(benchmark::State& state, juce::AudioProcessor& graph)
{
    const auto input = noise();
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // The graph renders in place, so without a fresh copy the next round would process its own
        // output. Passing true lets the copy reuse the block's memory.
        block.makeCopyOf(input, true);
        graph.processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
}

/** The wide graph: the input door into 64 chains of 4 costly effects, summed into the output door. */
void BM_WideGraph(benchmark::State& state)
{
    const auto threads = static_cast<int>(state.range(0));
    pinToCores(threads);
    {
        Graph graph;
        // One thread is asked for with a count of 1, two threads with a count of 4. The check
        // after prepareToPlay confirms what the graph made of it.
        graph.setProcessorCount(threads == 1 ? 1 : threads + 2); // the thread rule, injected
        graph.setPlayConfigDetails(2, 2, sampleRate, blockSize);
        graph.addNode(std::make_shared<IO>(IO::audioInputNode), 1);
        graph.addNode(std::make_shared<IO>(IO::audioOutputNode), 2);
        graph.addNode(std::make_shared<Sum>(), 3);
        for (juce::uint32 chain = 0; chain < chains; ++chain)
            for (juce::uint32 step = 0; step < chainLength; ++step)
            {
                // Ten ids are set aside per chain: chain 2, step 3 is node 123, and the last one
                // is 733. Starting at 100 keeps clear of nodes 1 to 3, and id - 1 is the previous
                // effect in the same chain.
                const auto id = 100 + chain * 10 + step;
                graph.addNode(std::make_shared<CostlyEffect>(), id);
                for (int c = 0; c < 2; ++c)
                    graph.addConnection(step == 0 ? 1 : id - 1, c, id, c);
                if (step == chainLength - 1)
                    for (int c = 0; c < 2; ++c)
                        graph.addConnection(id, c, 3, c);
            }
        for (int c = 0; c < 2; ++c)
            graph.addConnection(3, c, 2, c);
        graph.prepareToPlay(sampleRate, blockSize);
        // After SkipWithError the timed loop in runBlocks does no rounds, so no time is reported
        // for the wrong number of threads.
        if (graph.getNumRenderThreads() != threads)
            state.SkipWithError("wrong render thread count");

        runBlocks(state, graph);
        graph.releaseResources();
    }
    unpin();
}
// The argument is the number of threads and cores. Real time is used because the CPU time of the
// calling thread would leave out the work of other render threads.
BENCHMARK(BM_WideGraph)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

/** The same processors in JUCE's own graph, on as many cores (it renders on the calling thread). */
void BM_WideGraphJuce(benchmark::State& state)
{
    juce::MessageManager::getInstance(); // JUCE's graph rebuilds through the message thread: this one
    pinToCores(static_cast<int>(state.range(0)));
    {
        using JuceGraph = juce::AudioProcessorGraph;
        JuceGraph graph;
        graph.setPlayConfigDetails(2, 2, sampleRate, blockSize);
        auto in = graph.addNode(std::make_unique<JuceGraph::AudioGraphIOProcessor>(
            JuceGraph::AudioGraphIOProcessor::audioInputNode));
        auto out = graph.addNode(std::make_unique<JuceGraph::AudioGraphIOProcessor>(
            JuceGraph::AudioGraphIOProcessor::audioOutputNode));
        auto sum = graph.addNode(std::make_unique<Sum>());
        for (int chain = 0; chain < chains; ++chain)
        {
            // Starting from the input node lets step 0 use the same connection code as the later
            // steps; afterwards this is the end of the chain, which goes to the sum.
            auto previous = in;
            for (int step = 0; step < chainLength; ++step)
            {
                auto node = graph.addNode(std::make_unique<CostlyEffect>());
                for (int c = 0; c < 2; ++c)
                    graph.addConnection({{previous->nodeID, c}, {node->nodeID, c}});
                previous = node;
            }
            for (int c = 0; c < 2; ++c)
                graph.addConnection({{previous->nodeID, c}, {sum->nodeID, c}});
        }
        for (int c = 0; c < 2; ++c)
            graph.addConnection({{sum->nodeID, c}, {out->nodeID, c}});
        graph.prepareToPlay(sampleRate, blockSize);

        runBlocks(state, graph);
        graph.releaseResources();
    }
    unpin();
}
BENCHMARK(BM_WideGraphJuce)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

/** Eight sounding voices of the synthesiser, called directly. */
void BM_SynthBare(benchmark::State& state)
{
    SineSynth synth;
    synth.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer notes, none;
    // Notes 48, 51 and so on up to 69: eight notes for eight voices, so none is taken twice.
    for (int note = 0; note < 8; ++note)
        notes.addEvent(juce::MidiMessage::noteOn(1, 48 + note * 3, 0.5f), 0);
    synth.processBlock(block, notes);
    for (auto _ : state)
    {
        synth.processBlock(block, none);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
}
BENCHMARK(BM_SynthBare)->Unit(benchmark::kMicrosecond);

/** The same synthesiser between the graph's MIDI input and audio output doors. */
void BM_SynthThroughGraph(benchmark::State& state)
{
    Graph graph;
    graph.setProcessorCount(1);
    graph.setPlayConfigDetails(0, 2, sampleRate, blockSize);
    graph.addNode(std::make_shared<IO>(IO::midiInputNode), 1);
    graph.addNode(std::make_shared<IO>(IO::audioOutputNode), 2);
    graph.addNode(std::make_shared<SineSynth>(), 3);
    // MIDI connections use a reserved channel index on both ends in place of an audio channel
    // number.
    graph.addConnection(1, Graph::midiChannelIndex, 3, Graph::midiChannelIndex);
    for (int c = 0; c < 2; ++c)
        graph.addConnection(3, c, 2, c);
    graph.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer notes, none;
    for (int note = 0; note < 8; ++note)
        notes.addEvent(juce::MidiMessage::noteOn(1, 48 + note * 3, 0.5f), 0);
    // Starts the voices outside the timing, as in BM_SynthBare, so the difference between the two
    // results is the cost of the graph.
    graph.processBlock(block, notes);
    for (auto _ : state)
    {
        graph.processBlock(block, none);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    graph.releaseResources();
}
BENCHMARK(BM_SynthThroughGraph)->Unit(benchmark::kMicrosecond);

} // namespace
