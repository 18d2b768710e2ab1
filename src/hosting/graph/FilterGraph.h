#pragma once

#include "core/parameters/PluginParameterAccess.h"
#include "foundation/notification/ListenerList.h"
#include "foundation/undo/Accessor.h"
#include "hosting/graph/MivoAudioProcessorGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace logging
{
class InstanceLog;
}

class AnyThreadPluginFormat;
class PluginWindow;

/**
    The one entry to the processing graph of hosted plug-ins and built-in mixer
    nodes. It creates plug-in instances from descriptions or identifier strings
    (finding a plug-in again after its file has moved), adds and removes nodes
    under ids the caller chooses (an id in use is replaced), keeps the
    connections, renders the graph for the processor core and keeps at most
    one editor window per node.

    None of the node or connection edits rebuild the render sequence: the
    caller calls rebuild() when its edit is complete.

    Everything but processBlock runs on the message thread. Any listener must
    remove itself before the graph dies, or tolerate its final graphChanged.
*/
class FilterGraph : public juce::AudioProcessorListener, public PluginParameterAccess
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** On whichever thread the instance reported its change. */
        virtual void processorChanged(FilterGraph& graph, juce::AudioProcessor* processor) = 0;
        /** From prepareToPlay, with the graph's callback lock held. */
        virtual void sampleRateChanged(FilterGraph& graph, double newSampleRate) = 0;
        /** From prepareToPlay (callback lock held), rebuild and clear. */
        virtual void graphChanged(FilterGraph& graph) = 0;
        /** A node's instance has just entered the graph (also in place of another). Message thread. */
        virtual void nodeAdded(FilterGraph&, int /*nodeId*/) {}
        /** A node's instance is about to leave the graph (removed, replaced or cleared); it may be
            destroyed right after. Message thread. */
        virtual void nodeRemoving(FilterGraph&, int /*nodeId*/) {}
    };

    /** One output channel of one node joined to one input channel of another; the channel
        MivoAudioProcessorGraph::midiChannelIndex stands for a node's MIDI stream. */
    struct Connection
    {
        Connection(std::uint32_t sourceNode, std::int32_t sourceChannelIndex, std::uint32_t destNode,
                   std::int32_t destChannelIndex) noexcept;

        std::uint32_t sourceNodeId;
        std::int32_t sourceChannel;
        std::uint32_t destNodeId;
        std::int32_t destChannel;

        bool operator==(const Connection& other) const noexcept;
        bool operator!=(const Connection& other) const noexcept { return !(*this == other); }
        /** Lexicographic in field order. */
        bool operator<(const Connection& other) const noexcept;
    };

    /** The log may be null: then nothing is logged. The list and the manager must outlive the graph. */
    FilterGraph(int numInputs, int numOutputs, juce::KnownPluginList& knownPlugins,
                juce::AudioPluginFormatManager& formatManager, logging::InstanceLog* log);
    ~FilterGraph() override;

    /** Under the graph's callback lock; tells listeners of a new rate, then that the graph changed. */
    void prepareToPlay(double sampleRate, int blockSize);
    void releaseResources();
    /** Audio thread; takes no lock and never waits. An edit never silences a block: the block
        renders the newest render sequence that was published when it began. */
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);
    void setPlayHead(juce::AudioPlayHead* playHead);
    /** The total latency of the current render sequence. */
    int getLatencySamples() const;
    /** Both take effect at the next rebuild. */
    void setMulticore(bool shouldBeMulticore);
    void setDelayCompensation(bool shouldCompensate);
    /** Builds the render sequence now, then tells every listener graphChanged. */
    void rebuild();

    /** Throws std::runtime_error with the format's error text when no instance can be made. */
    std::shared_ptr<juce::AudioPluginInstance>
    createPluginInstance(const juce::PluginDescription& description);
    /** Creates the instance and adds it as node nodeId, replacing (with its connections and editor
        window) any node of that id. Throws std::runtime_error; the graph is then unchanged. */
    void addNode(int nodeId, const juce::PluginDescription& description);
    /** Closes the node's window and removes the node with its connections; nothing for an unknown id. */
    void removeNode(int nodeId);
    /** Creates the plug-in that the known list (or else the graph's own I/O format) names by the
        identifier string and restores the state. Throws std::runtime_error ("Plugin could not be
        created." for an identifier neither knows). */
    void createPlugin(int nodeId, const juce::String& identifierString, const juce::MemoryBlock& state);
    /** As createPlugin, from a description. A node holding a different plug-in is removed once the
        new instance exists; the same plug-in is replaced by a fresh instance. */
    void createPluginFromDescription(int nodeId, const juce::PluginDescription& description,
                                     const juce::MemoryBlock& state);
    /** Closes every window and empties the graph, then tells listeners graphChanged. */
    void clear();
    /** Gives the node's instance the state (getPluginStateText's form) while the render sequence
        leaves it out; nothing for an unknown node. */
    void setNodeState(int nodeId, const juce::String& stateText);

    bool hasNode(int nodeId) const;
    /** In the graph's node order. */
    std::vector<int> getNodeIds() const;
    /** The graph's node of that id (for getOrCreateWindow); null when absent. */
    MivoAudioProcessorGraph::Node* getNode(int nodeId) const;
    /** Null when there is no such node or it holds no plug-in instance. */
    juce::AudioPluginInstance* getPluginInstance(int nodeId) const;
    /** -1 when no node holds it. */
    int getNodeIdForProcessor(const juce::AudioProcessor* processor) const;
    /** From every node's id to its instance's identifier string. */
    std::map<int, juce::String> getPluginIdentifiers() const;
    /** The latency from the graph input to the node's output in the current render sequence; 0 when none. */
    int getEndToEndLatency(int nodeId) const;

    /** Adds (src, srcChannel + i) -> (dst, dstChannel + i) for i below count; existing and refused
        connections are skipped silently. */
    void addConnections(int srcNode, int srcChannel, int dstNode, int dstChannel, int count);
    void removeConnections(int srcNode, int srcChannel, int dstNode, int dstChannel, int count);
    bool isConnected(int srcNode, int srcChannel, int dstNode, int dstChannel) const;
    /** In the graph's order (Connection::operator< order of the graph's keys). */
    std::vector<Connection> getConnections() const;

    /** Gets or creates the node's window and brings it to the front; nothing for an unknown node.
        dpiAware changes nothing on this platform. */
    void showEditor(int nodeId, juce::Component* keyTarget, bool dpiAware);
    /** The node's window, made when missing; null when the processor has no editor or a generic
        one is asked for. The filter graph owns the window. */
    PluginWindow* getOrCreateWindow(MivoAudioProcessorGraph::Node* node, juce::Component* keyTarget,
                                    bool generic, bool dpiAware);
    /** Destroys the window (its map entry is its only long-lived owner). */
    void closeWindow(PluginWindow& window);
    /** Closes every window at once; runs no message loop. */
    void closeAllWindows();

    /** Listeners may add and remove themselves during a notification. */
    void addListener(Listener* listener);
    /** Removes the earliest registration of the listener. */
    void removeListener(Listener* listener);

    /** The graph's access flag, taken by one compare-and-swap: holding it, another thread (the
        audio thread only by tryEnter, never waiting) may call getPluginInstance and
        getEndToEndLatency and use the instance found. Every change of the node list and every new
        render sequence waits for it. */
    juce::SpinLock& getAccessFlag() noexcept { return graph->getAccessLock(); }

    // PluginParameterAccess: the patch's automation reaches the nodes' parameters through the
    // access flag, so the audio thread never waits for an edit of the graph.
    bool tryEnter() noexcept override { return graph->getAccessLock().tryEnter(); }
    void exit() noexcept override { graph->getAccessLock().exit(); }
    int getNodeLatency(int nodeId) const noexcept override;
    /** Through Vst2Effect::setValue: a VST 2 plug-in without the host's instance lock, any other
        node through its juce::AudioProcessorParameter. */
    bool setParameter(int nodeId, int parameterIndex, float value) noexcept override;

    /** The processing graph itself, for its switches and queries. */
    MivoAudioProcessorGraph& getProcessingGraph() noexcept { return *graph; }

    juce::KnownPluginList& getKnownPluginList() noexcept { return knownPlugins; }
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }

private:
    /** The program's own format that makes this description, or null. */
    AnyThreadPluginFormat* findAnyThreadFormat(const juce::PluginDescription& description) const;
    void audioProcessorChanged(juce::AudioProcessor* processor, const ChangeDetails& details) override;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}

    void insertInstance(int nodeId, std::shared_ptr<juce::AudioPluginInstance> instance);
    void eraseWindow(int nodeId);
    void log(const juce::String& text) const;

    const int numInputs;
    const int numOutputs;
    juce::KnownPluginList& knownPlugins;
    juce::AudioPluginFormatManager& formatManager;
    std::unique_ptr<MivoAudioProcessorGraph> graph;
    double lastSampleRate = 0.0;
    std::map<int, std::shared_ptr<PluginWindow>> windows;
    ListenerList<Listener> listeners;
    logging::InstanceLog* instanceLog;

    JUCE_DECLARE_NON_COPYABLE(FilterGraph)
};

/** Finds the plug-in instance at a node id anew on every get(), so that an undo step reaches the
    plug-in living there now. get() throws std::bad_cast when the node is gone or holds no plug-in. */
class AudioPluginInstanceAccessor : public Accessor<juce::AudioProcessor>
{
public:
    AudioPluginInstanceAccessor(FilterGraph& graph, int nodeId);
    juce::AudioProcessor* get() const override;

private:
    FilterGraph& graph;
    int nodeId;
};

std::shared_ptr<Accessor<juce::AudioProcessor>> makeAudioPluginInstanceAccessor(FilterGraph& graph,
                                                                                int nodeId);

/** The processor's state block as juce::MemoryBlock's own base-64 text; empty for an empty block. */
juce::String getPluginStateText(juce::AudioProcessor& processor);
/** Decodes such a text and hands the bytes (also when empty) to the processor. */
void setPluginStateText(juce::AudioProcessor& processor, const juce::String& text);

/** True when some registered format is called so. */
bool hasPluginFormat(juce::AudioPluginFormatManager& formatManager, const juce::String& name);

/** Plug-in editors cannot be told apart by DPI awareness on this platform. */
bool isPluginDpiAwarenessSupported();
