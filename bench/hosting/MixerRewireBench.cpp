/*
 * Times the mixer's rewire() on a graph full of pass-through effects, from three starting states:
 * connections in place, one send moved, and no connections at all. BigMixer builds the setting
 * before the timed loop and ends with a rewire of its own, so each benchmark begins with a wired
 * graph. The two that disturb the wiring do so while timing is paused, and the timed rewire then
 * restores a wired graph for the next round. No audio is rendered here.
 */
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/UniqueIds.h"
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "mappings/base/SinkProviders.h"
#include "support/StubProcessor.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/MidiPool.h"

#include <benchmark/benchmark.h>

#include <boost/uuid/random_generator.hpp>

#include <memory>

namespace
{

constexpr int pluginsPerTrack = 4;
constexpr int sendsPerTrack = 2;

/** A stereo effect that passes its audio on. It says it is a VST plug-in, so that the graph spreads the
    chains over its render threads as it would real ones. */
class PassEffect : public testsupport::StubPluginInstance
{
public:
    PassEffect()
        : StubPluginInstance(BusesProperties()
                                 .withInput("In", juce::AudioChannelSet::stereo(), true)
                                 .withOutput("Out", juce::AudioChannelSet::stereo(), true))
    {
    }
    const juce::String getName() const override { return "Pass"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // JUCE processes in place, so leaving the buffer untouched passes the audio on.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        // The base class fills the description first; the fields set after it replace its values.
        StubPluginInstance::fillInPluginDescription(d);
        d.fileOrIdentifier = "/bench/pass.so";
        d.manufacturerName = "Bench";
        d.uniqueId = d.deprecatedUid = 1;
        d.numInputChannels = d.numOutputChannels = 2;
    }
};

/** The format the pass-through effects come from, under the name "VST". */
class PassFormat : public juce::AudioPluginFormat
{
public:
    juce::String getName() const override { return "VST"; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    // JUCE's format manager asks this after matching the format's name, so the made-up path in the
    // description has to be accepted.
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return false;
    }

protected:
    void createPluginInstance(const juce::PluginDescription&, double, int,
                              PluginCreationCallback callback) override
    {
        // Calls back before returning, with an empty error text, so the instance is there at once
        // and no message loop has to run.
        callback(std::make_unique<PassEffect>(), {});
    }
};

// Performs nothing and drops what it is given, so no undo history takes part in the timings.
class NoActions : public ActionHandler
{
public:
    bool performAction(std::shared_ptr<AbstractAction>, bool) override { return false; }
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
};

struct Formats : juce::AudioPluginFormatManager
{
    Formats()
    {
        // The manager takes ownership of the formats added to it and deletes them.
        addFormat(new InternalPluginFormat());
        addFormat(new mixer::nodes::MixerFormats());
        addFormat(new mixer::nodes::CvOutFormat());
        addFormat(new PassFormat());
    }
};

/**
    A mixer of tracks, each with 4 effects and 2 sends (to the next two tracks; the last tracks' sends
    lead nowhere), on a prepared graph of 8 processors, that is 6 render threads.
*/
struct BigMixer
{
    explicit BigMixer(int numTracks = 64)
    {
        graph.getProcessingGraph().setProcessorCount(8);
        // A temporary effect describes itself; the description is then used for every insertion
        // below.
        PassEffect().fillInPluginDescription(effect);
        known.addType(effect);

        mixer::UniqueIds ids(mixer, 100);
        boost::uuids::random_generator random;
        for (int t = 0; t < numTracks; ++t)
        {
            // Each track draws 8 ids for its fixed nodes, 4 for its effects and later 2 for its
            // sends, 14 in all, or 896 at 64 tracks.
            const auto fixed = ids.next(8);
            auto* track = mixer.createTrack(
                "Track", juce::Colours::red, random(),
                {fixed[0], fixed[1], fixed[2], fixed[3], fixed[4], fixed[5], fixed[6], fixed[7]}, -1);
            for (int p = 0; p < pluginsPerTrack; ++p)
                track->insertPlugin(-1, ids.next(), effect);
        }
        // A second loop, because sends lead to later tracks, which must exist by now. With 64
        // tracks, track 10 sends to 11 and 12, track 62 to 63 only, and track 63 nowhere: 125 of
        // the 128 sends get a destination.
        for (int t = 0; t < numTracks; ++t)
            for (int s = 1; s <= sendsPerTrack; ++s)
            {
                auto* track = mixer.getTrack(t);
                const int send = ids.next();
                track->addSend(send);
                if (auto* destination = mixer.getTrack(t + s))
                    track->setSendDestination(send, destination->getFixedNodeIds().audioIn);
            }
        // The graph is prepared before this first rewire, which makes the connections that
        // rewireOfAnUnchangedMixer expects to find.
        graph.prepareToPlay(44100.0, 512);
        mixer.rewire();
    }

    // Runs while all members are still alive, so the graph is released before the mixer that
    // refers to it goes.
    ~BigMixer() { graph.releaseResources(); }

    void count(benchmark::State& state)
    {
        state.counters["nodes"] = static_cast<double>(graph.getProcessingGraph().getNumNodes());
        state.counters["connections"] = static_cast<double>(graph.getProcessingGraph().getNumConnections());
        state.counters["threads"] = static_cast<double>(graph.getProcessingGraph().getNumRenderThreads());
    }

    // The order of the members matters: JUCE is initialised first and shut down last, the graph
    // follows the plug-in list and formats it is given, and the mixer comes after everything it is
    // constructed from, so it is also destroyed before them.
    juce::ScopedJuceInitialiser_GUI juce;
    AsyncBroadcaster asyncBroadcaster{40};
    MidiSourceRegistry sources{nullptr};
    MidiSinkRegistry sinks{nullptr};
    midi::Pool pool;
    juce::TimeSliceThread jobs{"jobs"};
    NoActions actions;
    juce::KnownPluginList known;
    Formats formats;
    FilterGraph graph{0, 32, known, formats, nullptr};
    controller::SinkProviders sinkProviders;
    mixer::Mixer mixer{asyncBroadcaster, sources, sinks, nullptr, graph, sinkProviders, pool, jobs, actions};
    juce::PluginDescription effect;
};

/** A rewire that finds every connection in place: the render sequence build is most of it. The argument is
    the track count. */
void rewireOfAnUnchangedMixer(benchmark::State& state)
{
    BigMixer big(static_cast<int>(state.range(0)));
    for (auto _ : state)
        big.mixer.rewire();
    big.count(state);
}

/** A rewire after one send moved to another track, as an edit makes it. */
void rewireAfterASendMoved(benchmark::State& state)
{
    BigMixer big;
    auto* track = big.mixer.getTrack(10);
    const int send = track->getSendId(0);
    // Where the constructor pointed the first send of track 10. The loop switches it to 40, then
    // back to 11 and so on, so each timed rewire meets a real change; the second send stays on
    // track 12.
    int destination = 11;
    for (auto _ : state)
    {
        state.PauseTiming();
        destination = destination == 11 ? 40 : 11;
        track->setSendDestination(send, big.mixer.getTrack(destination)->getFixedNodeIds().audioIn);
        state.ResumeTiming();
        big.mixer.rewire();
    }
    big.count(state);
}

/** A rewire of a graph that holds no connection yet, as after a load. */
void rewireOfAnUnwiredMixer(benchmark::State& state)
{
    BigMixer big;
    auto& graph = big.graph.getProcessingGraph();
    for (auto _ : state)
    {
        state.PauseTiming();
        // The rewire of the previous iteration put the connections back, so they are taken out
        // again each time, last one first, until the count reaches zero.
        while (graph.getNumConnections() > 0)
            graph.removeConnection(graph.getNumConnections() - 1);
        state.ResumeTiming();
        big.mixer.rewire();
    }
    big.count(state);
}

} // namespace

// The goal is 20 ms at 64 tracks; 16 and 256 show how it grows.
BENCHMARK(rewireOfAnUnchangedMixer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256);
// The iteration count is fixed because the library would otherwise choose it from the timed part
// alone, however long the paused setup takes.
BENCHMARK(rewireAfterASendMoved)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(rewireOfAnUnwiredMixer)->Unit(benchmark::kMillisecond)->Iterations(20);
