#pragma once

#include "hosting/graph/BuiltInProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace renderops
{
class RunPlugin;
}

/**
    The audio processor that hosts every plug-in and built-in processor of the
    mixer. Each processor is a node under a caller-chosen id; connections join
    one output channel of a node to one input channel of another, the channel
    index midiChannelIndex standing for a node's MIDI stream.

    Edits never take effect by themselves: the owner calls rebuild() once a set
    of edits is complete, which compiles a render sequence (op lists for one or
    more render threads, RenderSequence) on the calling thread.

    Handing it over, without locks on the audio side: the message thread
    publishes the sequence by one atomic exchange; the audio thread takes the
    newest at the start of each block and acknowledges it by finishing that
    block; only then does the message thread release the old sequence and, with
    it, the nodes it alone still ran. A node is prepared, released or given
    state only while no published sequence renders it (withNodesHeldOut).
    The audio thread and the "audio-job-" workers take no mutex, wait on no
    condition and never allocate in an ordinary block.

    Nodes, connections and switches: message thread. prepareToPlay,
    releaseResources, rebuild: any one thread at a time; they hold the
    preparation lock, which the owner takes first when it adds locks of its own
    and which the audio thread never takes. processBlock: the audio thread, one
    at a time.
*/
class MivoAudioProcessorGraph : public juce::AudioProcessor
{
public:
    /** The channel index that stands for a node's MIDI stream at both ends of a connection. */
    static constexpr int midiChannelIndex = 0x1000;

    class Node;
    class AudioGraphIOProcessor;
    struct RenderSequence;
    class JobThreads;

    /** One output channel of one node joined to one input channel of another. */
    struct Connection
    {
        juce::uint32 sourceNodeId = 0;
        int sourceChannelIndex = 0;
        juce::uint32 destNodeId = 0;
        int destChannelIndex = 0;

        bool operator==(const Connection& other) const noexcept;
        bool operator!=(const Connection& other) const noexcept { return !(*this == other); }
        /** By source node, then destination node, then source channel, then destination channel. */
        bool operator<(const Connection& other) const noexcept;
    };

    MivoAudioProcessorGraph();
    ~MivoAudioProcessorGraph() override;

    /** Adds a processor as a node. A non-zero id replaces any node of that id together with its
        connections; id 0 lets the graph choose the next free id. Returns null for a null processor,
        the graph itself, or a processor that some node already holds. */
    Node* addNode(std::shared_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId = 0);

    /** Drops the node's connections, then the node; false when no node had that id. The current
        render sequence keeps running the node until the next build replaces it. */
    bool removeNode(juce::uint32 nodeId);
    bool removeNode(Node* node);

    /** Null when absent. */
    Node* getNodeForId(juce::uint32 nodeId) const;
    int getNumNodes() const noexcept { return nodes.size(); }
    /** Nodes in order of addition. */
    Node* getNode(int index) const noexcept { return nodes[index].get(); }

    /** Connections sorted as Connection::operator< orders them. */
    int getNumConnections() const noexcept { return static_cast<int>(connections.size()); }
    const Connection* getConnection(int index) const noexcept;
    const Connection* getConnectionBetween(juce::uint32 sourceNodeId, int sourceChannel,
                                           juce::uint32 destNodeId, int destChannel) const;
    /** Any connection from the one node to the other, on any channel. */
    bool isConnected(juce::uint32 sourceNodeId, juce::uint32 destNodeId) const;
    bool canConnect(juce::uint32 sourceNodeId, int sourceChannel, juce::uint32 destNodeId,
                    int destChannel) const;
    /** False when canConnect refuses it. */
    bool addConnection(juce::uint32 sourceNodeId, int sourceChannel, juce::uint32 destNodeId,
                       int destChannel);
    /** Removes every exact match; false when there was none. */
    bool removeConnection(juce::uint32 sourceNodeId, int sourceChannel, juce::uint32 destNodeId,
                          int destChannel);
    bool removeConnection(int index);
    bool disconnectNode(juce::uint32 nodeId);
    /** Both nodes exist and both channels are valid for them. */
    bool isConnectionLegal(const Connection& connection) const;
    bool removeIllegalConnections();

    /** Removes every node and connection, then builds the (empty) render sequence. Ids handed out
        before are not handed out again. */
    void clear();

    /** Compiles the nodes and connections into a new render sequence and swaps it in. */
    void rebuild();
    /** Swaps in an empty sequence: silence until the next build. */
    void releaseRenderSequence();

    /** Takes the nodes out of the published render sequence (it renders silence in their place),
        waits until the audio thread has acknowledged that, runs the change and puts them back.
        Message thread: for state, reset and anything else a processor must not meet while it
        renders. Unknown ids are skipped. */
    void withNodesHeldOut(const std::vector<juce::uint32>& nodeIds, const std::function<void()>& change);

    /** The processor count the render thread count follows; the machine's own unless set. Takes
        effect at the next build. */
    void setProcessorCount(int numProcessors) noexcept { processorCount = numProcessors; }
    /** 1 with multicore off or at most 2 processors, else max(1, processors - 2). */
    static int renderThreadCountFor(int numProcessors, bool multicore) noexcept;
    /** The render thread count of the current sequence; 0 before the first build. */
    int getNumRenderThreads() const noexcept { return renderThreadCount; }
    /** The render thread the current sequence runs the node on; -1 when it does not run it. */
    int getRenderThreadOfNode(juce::uint32 nodeId) const;
    /** The text form of every operation of the current sequence, one list per render thread. */
    std::vector<juce::StringArray> describeRenderSequence() const;

    /** Held by the graph while it changes its node list or swaps its render sequence. Another thread
        may read nodes (getNodeForId, getNodeLatency) and use their processors while holding it; the
        audio thread only ever tries it (tryEnter) and never waits. Not recursive. */
    juce::SpinLock& getAccessLock() noexcept { return accessLock; }
    /** Serialises preparing, releasing and rebuilding; never on the audio thread. Take it before
        the callback lock. */
    juce::CriticalSection& getPreparationLock() noexcept { return preparationLock; }

    void setMulticore(bool shouldBeMulticore) noexcept { multicore = shouldBeMulticore; }
    bool isMulticore() const noexcept { return multicore; }
    void setDelayCompensation(bool shouldCompensate) noexcept { delayCompensation = shouldCompensate; }
    bool isDelayCompensated() const noexcept { return delayCompensation; }

    /** The latency in samples from the graph's input to the node's output that the current render
        sequence recorded; 0 when there is none or delay compensation was off at the build. */
    int getNodeLatency(juce::uint32 nodeId) const;

    const juce::String getName() const override { return "Audio Graph"; }
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    /** Audio thread; takes no lock. A block longer than the prepared block size is rendered in
        parts of that size. Allocates only when a MIDI buffer outgrows its reserve. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The graph renders 32-bit samples only, and says so. */
    void processBlock(juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    bool supportsDoublePrecisionProcessing() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    void reset() override;
    /** Resets every node while the sequence renders none of them. */
    void setNonRealtime(bool isNonRealtime) noexcept override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
    /** Takes the callback lock; hands the play head to every node's processor too. */
    void setPlayHead(juce::AudioPlayHead* newPlayHead) override;

private:
    struct RenderContext;

    void buildRenderSequence();
    void publish(std::unique_ptr<RenderSequence> sequence);
    /** Returns once the block that was running when it was called, if any, has ended. */
    void awaitAudioThread() const;
    void renderPart(RenderSequence& sequence, juce::AudioBuffer<float>& buffer, int offset, int numSamples);
    bool channelsValid(const Connection& connection) const;

    juce::SpinLock accessLock;
    juce::CriticalSection preparationLock;
    bool delayCompensation = true;
    bool multicore = true;
    int processorCount;
    int renderThreadCount = 0;
    juce::ReferenceCountedArray<Node> nodes;
    /** The same nodes by id, for the lookups every connection check makes; changed with nodes. */
    std::unordered_map<juce::uint32, Node*> nodesById;
    std::vector<Connection> connections;
    juce::uint32 lastNodeId = 0;
    double graphSampleRate = 44100.0;
    int graphBlockSize = 0;
    bool prepared = false;
    std::unique_ptr<RenderContext> context;
    /** The newest sequence, owned here; the message thread's view of it. */
    std::unique_ptr<RenderSequence> renderSequence;
    /** The same sequence as the audio thread takes it; null until the first build. */
    std::atomic<RenderSequence*> published{nullptr};
    /** Blocks begun and ended by the audio thread: the acknowledgement of a publication. */
    std::atomic<juce::uint64> blocksStarted{0}, blocksEnded{0};
    std::shared_ptr<JobThreads> jobThreads;

    friend class AudioGraphIOProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MivoAudioProcessorGraph)
};

/** One processor of the graph under its id. Render sequences hold references to the nodes they
    run, so a removed node lives until the sequence that runs it is replaced. An external plug-in
    (formats "VST", "VST3", "LADSPA", "AudioUnit") is destroyed one second after its node, on the
    message thread, so that it never dies inside a rebuild. */
class MivoAudioProcessorGraph::Node : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Node>;

    Node(juce::uint32 id, std::shared_ptr<juce::AudioProcessor> processor);
    ~Node() override;

    const juce::uint32 nodeId;
    /** Free for the node's users (editor windows keep their position here); the graph never reads it. */
    juce::NamedValueSet properties;

    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    bool isExternalPlugin() const noexcept { return externalPlugin; }
    bool isPrepared() const noexcept { return prepared; }
    /** True while the message thread keeps the node out of rendering to change it. */
    bool isHeldOut() const noexcept { return heldOut.load(std::memory_order_seq_cst) != 0; }

    /** Does nothing when already prepared; attaches an I/O processor to the graph first. */
    void prepare(double sampleRate, int blockSize, MivoAudioProcessorGraph* graph,
                 juce::AudioProcessor::ProcessingPrecision precision);
    void unprepare();

private:
    bool externalPlugin = false;
    std::shared_ptr<juce::AudioProcessor> processor;
    bool prepared = false;
    std::atomic<int> heldOut{0};

    friend class MivoAudioProcessorGraph;

    JUCE_DECLARE_NON_COPYABLE(Node)
};

/** The doors between the graph's block buffers and its nodes: the audio input passes the block's
    audio in, the audio output sums into the block's audio, the MIDI input and output do the same
    for the block's MIDI. Described as plug-ins of the format "graph-io" so that the mixer stores
    them like any other plug-in. */
class MivoAudioProcessorGraph::AudioGraphIOProcessor : public BuiltInProcessor
{
public:
    enum IODeviceType
    {
        audioInputNode = 0,
        audioOutputNode = 1,
        midiInputNode = 2,
        midiOutputNode = 3
    };

    explicit AudioGraphIOProcessor(IODeviceType type);

    IODeviceType getType() const noexcept { return type; }
    bool isInput() const noexcept { return type == audioInputNode || type == midiInputNode; }
    bool isOutput() const noexcept { return type == audioOutputNode || type == midiOutputNode; }
    MivoAudioProcessorGraph* getParentGraph() const noexcept { return graph; }
    /** Takes the graph's channel counts for its own side of the door. */
    void setParentGraph(MivoAudioProcessorGraph* newGraph);

    const juce::String getName() const override;
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock(juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    bool supportsDoublePrecisionProcessing() const override { return false; }
    bool acceptsMidi() const override { return type == midiOutputNode; }
    bool producesMidi() const override { return type == midiInputNode; }
    void fillInPluginDescription(juce::PluginDescription& description) const override;

private:
    friend class MivoAudioProcessorGraph;
    friend class renderops::RunPlugin;
    /** The door's work on raw channels, shared by processBlock and the render sequence. */
    void process(float* const* channels, int numChannels, int numSamples, juce::MidiBuffer& midi);

    IODeviceType type;
    MivoAudioProcessorGraph* graph = nullptr;

    JUCE_DECLARE_NON_COPYABLE(AudioGraphIOProcessor)
};
