#pragma once

#include "core/runtime/CvOutput.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/MuteSoloGroup.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/Track.h"
#include "mappings/base/ProcessorSlot.h"
#include "mappings/base/SinkProvider.h"
#include "timing/pools/AudioFileWriter.h"
#include "values/attributes/Section.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

class ActionHandler;
class AsyncBroadcaster;
class MidiSinkRegistry;
class MidiSourceRegistry;
namespace juce
{
class TimeSliceThread;
}
namespace midi
{
class Pool;
}
namespace controller
{
class SinkProviders;
}

namespace mixer
{

namespace nodes
{
class CvOutNode;
class DigitalLevelMeterNode;
class MasterVolumeNode;
} // namespace nodes

/**
    The model of the mixer: the ordered tracks and the master, and the document
    section "Mixer".

    Section content, in order: one "Track" element per track (Track::save),
    then "Master", the master node's state as base-64 text. Loading reads the
    master state, then the tracks in document order; it is refused (false)
    when the section holds more than maxTracks tracks, when a track id is not
    a UUID or repeats one already loaded, when a node id that a track would
    own is outside the track range, repeats within the track or belongs to a
    node that already exists (ids 1 to 9, another track's nodes), or when a
    track's content is malformed (Track::load). Counts are checked before
    anything is made. A refused track leaves nothing behind; the tracks loaded
    before it stay, and the document resets the whole section after any
    refusal. No exception leaves load.

    The fixed nodes 1 to 9 live in the plug-in graph: the first
    ensureDefaultNodes adds them (the metronome, id 3, in the standalone
    program only) and they stay until the mixer dies. Tracks place their own
    nodes, plug-ins and sends there. The rewire makes the graph hold exactly
    the wanted connections: every track's, the metronome to the first two
    device outputs, every CV channel in use to the device output of its
    number, the master's pairs in use to the device outputs and the recorder
    feed, and the master's first pair to its meter. Clearing removes every
    node outside 1 to 9, so that a reset after a refused load leaves the
    default mixer.

    Mapping targets reach nodes through processor slots (getProcessorSlot)
    that follow the node id across removal and re-creation.

    The mixer broadcasts (as a Broadcaster) after a successful load, set
    default and clear; the track-change broadcaster broadcasts whenever a
    track's name, colour or pan law changes. Creating, loading and removing
    single tracks does not broadcast: their callers do.

    Message thread.
*/
class Mixer : public Section,
              private Track::Listener,
              private FilterGraph::Listener,
              public Broadcaster,
              public CvOutputSource,
              private juce::ChangeListener
{
public:
    /** The master's mapping target, owner id "mixer": parameter 0 of the master node, its volume. */
    class MixerControllerSinkIds : public controller::SinkProvider
    {
    public:
        explicit MixerControllerSinkIds(Mixer& m) : mixer(m) {}
        juce::String getName() const override { return "Master"; }
        juce::String getOwnerId() const override { return "mixer"; }
        /** None before the default nodes exist; the tag's "Attribute" is not consulted. */
        std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override;

    private:
        Mixer& mixer;
    };

    static constexpr int maxTracks = 256;

    /**
        Keeps references to the core's objects that tracks will hand to their
        nodes, owns the recorder (may be null), listens to the graph and hands
        the recorder the graph's sample rate. Makes no node; ids 1 to 9 come
        with the first ensureDefaultNodes. The graph's format manager must
        know the "graph-io", "mixer-nodes" and "cv" formats. The graph must
        outlive the mixer.
    */
    Mixer(AsyncBroadcaster& asyncBroadcaster, MidiSourceRegistry& sources, MidiSinkRegistry& sinks,
          std::unique_ptr<audio::AudioFileWriter> recorder, FilterGraph& graph,
          controller::SinkProviders& sinkProviders, midi::Pool& pool, juce::TimeSliceThread& jobs,
          ActionHandler& actionHandler);

    ~Mixer() override;

    int getNumTracks() const noexcept { return static_cast<int>(tracks.size()); }

    /** Null when the index is negative or not below the count. */
    Track* getTrack(int index) const;

    /** -1 when the track is not one of the mixer's. */
    int indexOfTrack(const Track* track) const;

    /** The track with that id; null when none. */
    Track* findTrack(const boost::uuids::uuid& id) const;

    /**
        Makes a track and inserts it at index (0 to the count; any other value
        appends). Creates the default nodes first; the track places its nodes.
        Does not broadcast or rewire.
    */
    Track* createTrack(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
                       const Track::FixedNodeIds& nodes, int index);
    /** createTrack; true. */
    bool addTrack(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
                  const Track::FixedNodeIds& nodes, int index);

    /** Reorders the tracks to follow the ids (unlisted ones last), then broadcasts. */
    void setTrackOrder(const std::vector<boost::uuids::uuid>& ids);

    /** "Track " and the smallest number from 1 that no track has as its exact name. */
    juce::String makeUniqueTrackName() const;

    /** A "Tracks" document of the tracks at the indices (sorted in place; others skipped). */
    juce::String copyTracks(std::vector<int>& indices) const;

    /** A "Nodes" document of the plug-ins (sorted in place by chain index), each with its "TrackOffset". */
    juce::String copyPlugins(std::vector<int>& nodeIds) const;

    /** The plug-in's index in its track's chain; -1 for any node that is no plug-in of a track. */
    int getPluginIndex(int nodeId) const;
    /**
        A node's place in its track's signal order, the key by which node lists
        sort a track's nodes: -2 the audio input, -1 the MIDI inputs (bus and
        device), 0 to n-1 the n plug-ins in chain order, then n the output, n+1
        the panner, n+2 mute/solo and n+3 the volume. 0 for any other node
        (the meter, nodes of no track).
    */
    int getNodeChainPosition(int nodeId) const;
    /** "Master", "Input", "Output", "Pan", "Mute/Solo", "Volume", a plug-in's name; else "". */
    juce::String getNodeName(int nodeId) const;
    /** The track name, then the node's part, joined with "-". */
    juce::String getNodePath(int nodeId) const;

    /**
        Makes a track from a "Track" element and inserts it at index, as
        createTrack does. False, with nothing made, when the element is refused
        (see the class comment). Does not broadcast.
    */
    bool loadTrack(const juce::XmlElement& element, int index);

    /** Removes the track at index (-1: the last) with its nodes; disposal listeners hear of it first. Does
        not broadcast or rewire. */
    void removeTrack(int index);

    /** Removes every track and every graph node outside 1 to 9, and returns the master to its defaults.
        Does not broadcast. */
    void removeAllTracks();

    /**
        Adds ids 1 to 9 to the graph once, then asks for a rewire; later calls
        do nothing. A node the graph cannot create throws std::runtime_error;
        the next call then tries again.
    */
    void ensureDefaultNodes();

    /** The processor core's entry to ensureDefaultNodes, called once at start-up (or on the plug-in's first
     * tick). */
    void createDefaultNodes() { ensureDefaultNodes(); }

    bool haveDefaultNodes() const noexcept { return defaultNodesCreated; }

    /** True for ids 1 to 9 once they exist, and for every node a track owns. */
    bool hasNode(int nodeId) const;

    int getMasterNodeId() const noexcept { return nodeids::master; }

    /** The master node's state as base-64 text; without a graph, the stored text (empty at first). */
    juce::String getMasterState() const;

    /** The graph the mixer's nodes live in; null for a mixer built without one. */
    FilterGraph& getFilterGraph() const noexcept { return graph; }

    /** Creates the default nodes first; null without a graph. */
    nodes::MasterVolumeNode* getMasterVolumeNode();
    nodes::DigitalLevelMeterNode* getMasterMeterNode();

    /**
        The CV output node (id 4); null until the default nodes exist. Any
        thread: the CV output operator reads it while the patch runs.
    */
    nodes::CvOutNode* getCvOutNode() const noexcept { return cvOutNode.load(std::memory_order_seq_cst); }

    /** CvOutputSource: the CV output node; null until the default nodes exist. Any thread. */
    CvOutput* getCvOutput() const noexcept override;
    /** CvOutputSource: routes the CV channels now in use, with the next rewire. */
    void cvChannelsChanged() override { triggerRewire(); }

    /** Coalesces: any number of calls before the message loop gets to it make one rewire. Any thread. */
    void triggerRewire();

    /**
        Makes the graph hold exactly the connections the mixer wants, enables
        only the master and CV output buses in use, and rebuilds the graph.
        Connections the graph refuses are left out.
    */
    void rewire();

    /** The first track that owns the node; null when none. */
    Track* findTrackOwningNode(int nodeId) const;

    /** The plug-in configuration on that node; null when the node is not a plug-in of a track. */
    PluginConfig* findPluginConfig(int nodeId) const;

    /**
        The slot through which mapping targets reach the processor on that node:
        one per node id while anyone holds it, pointed at whatever the graph
        holds there now.
    */
    std::shared_ptr<controller::ProcessorSlot> getProcessorSlot(int nodeId);

    MuteSoloGroup& getMuteSoloGroup() noexcept { return muteSoloGroup; }
    MixerControllerSinkIds& getSinkProvider() noexcept { return controllerSinkIds; }
    controller::SinkProviders& getSinkProviders() const noexcept { return sinkProviders; }
    MidiSourceRegistry& getMidiSourceRegistry() const noexcept { return sources; }
    MidiSinkRegistry& getMidiSinkRegistry() const noexcept { return sinks; }
    midi::Pool& getPool() const noexcept { return pool; }
    juce::TimeSliceThread& getJobs() const noexcept { return jobs; }
    ActionHandler& getActionHandler() const noexcept { return actionHandler; }

    /** Unregisters a provider only when it is the one registered under its id. */
    void unregisterSinkProvider(controller::SinkProvider& provider);

    /** Broadcasts once for every change of a track's name, colour or pan law. */
    Broadcaster& getTrackChangeBroadcaster() noexcept { return trackChangeBroadcaster; }

    /** Told about a track just before it is deleted. Not owned; remove before it dies. */
    void addDisposalListener(Disposer<Track*>::Listener* listener) { disposer.addListener(listener); }
    void removeDisposalListener(Disposer<Track*>::Listener* listener) { disposer.removeListener(listener); }

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override;

    void trackChanged(Track* track) override;
    void routingChanged(Track*) override { triggerRewire(); }

    void processorChanged(FilterGraph&, juce::AudioProcessor*) override { triggerRewire(); }
    void sampleRateChanged(FilterGraph&, double newSampleRate) override;
    void graphChanged(FilterGraph&) override {}
    void nodeAdded(FilterGraph&, int nodeId) override;
    void nodeRemoving(FilterGraph&, int nodeId) override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    struct Rewirer : juce::AsyncUpdater
    {
        explicit Rewirer(Mixer& m) : mixer(m) {}
        void handleAsyncUpdate() override { mixer.rewire(); }
        Mixer& mixer;
    };

    void addDefaultNodes();
    /** Looked up in the graph each time, so a node the graph replaced is never reached through a stale
     * pointer. */
    nodes::MasterVolumeNode* findMaster() const;
    friend class MixerControllerSinkIds;

    bool loadTrack(const juce::XmlElement& element, int index, std::set<int>& usedNodeIds);
    /** Ids 1 to 9 once they exist, the graph's nodes and every node the tracks own. */
    std::set<int> collectUsedNodeIds() const;
    void insertTrack(Track* track, int index);
    void releaseTrack(Track& track);
    /** Removes every graph node outside 1 to 9. */
    void removeTrackNodes();
    /** Removes every graph node outside 1 to 9 that no track owns. */
    void removeUnwantedNodes();

    Broadcaster trackChangeBroadcaster;
    bool defaultNodesCreated = false;
    Disposer<Track*> disposer;
    midi::Pool& pool;
    juce::TimeSliceThread& jobs;
    ActionHandler& actionHandler;
    std::unique_ptr<audio::AudioFileWriter> recorder;
    AsyncBroadcaster& asyncBroadcaster;
    MidiSourceRegistry& sources;
    MidiSinkRegistry& sinks;
    FilterGraph& graph;
    controller::SinkProviders& sinkProviders;
    MixerControllerSinkIds controllerSinkIds{*this};
    MuteSoloGroup muteSoloGroup;
    std::vector<std::unique_ptr<Track>> tracks;
    Rewirer rewirer{*this};
    std::atomic<nodes::CvOutNode*> cvOutNode{nullptr};
    juce::String masterState;
    std::map<int, std::weak_ptr<controller::ProcessorSlot>> slots;

    JUCE_DECLARE_NON_COPYABLE(Mixer)
};

} // namespace mixer
