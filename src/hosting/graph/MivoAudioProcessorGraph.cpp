/*
 * Keeps an editable list of nodes and sorted connections, and renders audio from a separate render
 * sequence built out of them. Edits touch just the lists; buildRenderSequence prepares the nodes,
 * builds a sequence and hands it to publish, which swaps an atomic pointer that processBlock loads
 * at the start of a block. Two block counters tell the editing side when the audio thread has let
 * go of the old sequence, so that it can be freed without a lock in the audio path. While
 * rendering, the I/O processors exchange audio and MIDI with the host's block through the shared
 * RenderContext.
 */
#include "hosting/graph/MivoAudioProcessorGraph.h"

#include "hosting/graph/RenderSequence.h"
#include "timing/midi/MidiAppender.h"

#include <algorithm>
#include <map>
#include <thread>
#include <utility>

namespace
{
/** Holds a removed external plug-in for a second so that it dies on the message thread, outside
    any rebuild and after the host has let go of its render sequence. */
class DelayedPluginDeleter : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void start(std::shared_ptr<juce::AudioProcessor> processor)
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return; // nothing could fire the timer: let the last reference go now

        // No one keeps this pointer. The object deletes itself in timerCallback, or
        // DeletedAtShutdown deletes it if JUCE shuts down before the timer has fired.
        auto* deleter = new DelayedPluginDeleter(std::move(processor));
        deleter->startTimer(1000);
    }

private:
    explicit DelayedPluginDeleter(std::shared_ptr<juce::AudioProcessor> p) : processor(std::move(p)) {}

    void timerCallback() override
    {
        // Deleting the object drops its reference to the plug-in, which destroys the plug-in here
        // unless someone else still shares it.
        stopTimer();
        delete this;
    }

    std::shared_ptr<juce::AudioProcessor> processor;
};

// The comparison is exact and case-sensitive. The graph's own "graph-io" processors are not in the
// list, so they are released at once instead of after a delay.
bool isExternalFormat(const juce::String& formatName)
{
    return formatName == "VST" || formatName == "VST3" || formatName == "LADSPA" || formatName == "AudioUnit";
}
} // namespace

//==============================================================================
/** The block the graph renders, as its I/O doors see it. Touched only inside a block: by the audio
    thread, and by the workers through the doors (only thread 0 runs the output doors). */
struct MivoAudioProcessorGraph::RenderContext
{
    // Borrowed from the caller of processBlock, which sets both pointers before the first part and
    // nulls them after the last, so they must not be used between blocks.
    juce::AudioBuffer<float>* audioInput = nullptr;
    juce::MidiBuffer* midiInput = nullptr;
    /** Where the part being rendered starts in the block. */
    int offset = 0;
    /** The part's output, block-size long. */
    juce::AudioBuffer<float> audioOutput;
    /** The whole block's MIDI output, at block times. */
    juce::MidiBuffer midiOutput;

    // Reserving the space up front lets the audio thread collect MIDI output without allocating
    // until that size is exceeded.
    RenderContext() { midiOutput.ensureSize(renderops::midiReserveBytes); }
};

//==============================================================================
bool MivoAudioProcessorGraph::Connection::operator==(const Connection& other) const noexcept
{
    return sourceNodeId == other.sourceNodeId && sourceChannelIndex == other.sourceChannelIndex &&
           destNodeId == other.destNodeId && destChannelIndex == other.destChannelIndex;
}

// Orders by source node, destination node, source channel, destination channel, which is not the
// field order. A connection from node 1 channel 5 to node 2 therefore sorts before one from node 1
// channel 0 to node 3. The binary searches over the connection list depend on this order agreeing
// with operator==.
bool MivoAudioProcessorGraph::Connection::operator<(const Connection& other) const noexcept
{
    if (sourceNodeId != other.sourceNodeId)
        return sourceNodeId < other.sourceNodeId;
    if (destNodeId != other.destNodeId)
        return destNodeId < other.destNodeId;
    if (sourceChannelIndex != other.sourceChannelIndex)
        return sourceChannelIndex < other.sourceChannelIndex;
    return destChannelIndex < other.destChannelIndex;
}

//==============================================================================
MivoAudioProcessorGraph::Node::Node(juce::uint32 id, std::shared_ptr<juce::AudioProcessor> p)
    : nodeId(id), processor(std::move(p))
{
    // Only plug-in instances can describe their format. The answer is stored so that the
    // destructor need not question the plug-in again.
    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(processor.get()))
    {
        juce::PluginDescription description;
        instance->fillInPluginDescription(description);
        externalPlugin = isExternalFormat(description.pluginFormatName);
    }
}

// Moving the pointer out hands the plug-in to the delayed deleter, so the member's own destruction
// releases nothing. Other processors go with the node unless they are shared elsewhere.
MivoAudioProcessorGraph::Node::~Node()
{
    if (externalPlugin && processor != nullptr)
        DelayedPluginDeleter::start(std::move(processor));
}

// Does nothing on a prepared node, even when the rate or block size differs; a caller with new
// settings must call unprepare first.
void MivoAudioProcessorGraph::Node::prepare(double sampleRate, int blockSize, MivoAudioProcessorGraph* graph,
                                            juce::AudioProcessor::ProcessingPrecision precision)
{
    if (prepared)
        return;
    prepared = true;

    // Comes before prepareToPlay because setParentGraph sets the I/O processor's channel counts
    // from the graph.
    if (auto* io = dynamic_cast<AudioGraphIOProcessor*>(processor.get()))
        io->setParentGraph(graph);

    // A processor without double-precision support is put in single precision, whatever was asked
    // for.
    processor->setProcessingPrecision(
        processor->supportsDoublePrecisionProcessing() ? precision : juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
}

void MivoAudioProcessorGraph::Node::unprepare()
{
    // Makes a repeated release harmless and spares a node that was added but not yet prepared. The
    // caller must already have withdrawn any sequence that renders the node.
    if (!prepared)
        return;
    prepared = false;
    processor->releaseResources();
}

//==============================================================================
MivoAudioProcessorGraph::MivoAudioProcessorGraph()
    : processorCount(juce::SystemStats::getNumCpus()), context(std::make_unique<RenderContext>())
{
}

MivoAudioProcessorGraph::~MivoAudioProcessorGraph()
{
    // The order matters. clear() publishes one more sequence, so the pointer still has to be
    // nulled and the running block waited for before that sequence is destroyed. The sequence
    // shares ownership of the workers, so they are joined once both it and jobThreads have let go.
    releaseRenderSequence();
    clear();
    published.store(nullptr, std::memory_order_seq_cst);
    awaitAudioThread();
    renderSequence.reset();
    jobThreads.reset();
}

// Returns null for a null processor, the graph itself or a processor that is already in the graph.
// The last test comes before any removal, so adding a processor again under its own id is refused
// and leaves its node in place.
MivoAudioProcessorGraph::Node*
MivoAudioProcessorGraph::addNode(std::shared_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId)
{
    if (processor == nullptr || processor.get() == this)
        return nullptr;

    for (int i = nodes.size(); --i >= 0;)
        if (nodes.getUnchecked(i)->getProcessor() == processor.get())
            return nullptr;

    // Id 0 asks for the next free number. A chosen id replaces the node that has it and raises the
    // counter: after adding id 7 to a graph whose counter stood at 3, the next automatic id is 8.
    if (nodeId != 0)
    {
        removeNode(nodeId);
        lastNodeId = std::max(lastNodeId, nodeId);
    }
    else
    {
        nodeId = ++lastNodeId;
    }

    processor->setPlayHead(getPlayHead());

    // Taken before the pointer is moved into the node, after which processor is empty. The raw
    // pointer stays valid because the node keeps the object alive.
    auto* io = dynamic_cast<AudioGraphIOProcessor*>(processor.get());
    Node::Ptr node = new Node(nodeId, std::move(processor));
    {
        // The list and the id map change under one lock, so a thread holding the access flag finds
        // the two in agreement.
        const juce::SpinLock::ScopedLockType lock(accessLock);
        nodes.add(node);
        nodesById[nodeId] = node.get();
    }

    // Gives an I/O processor its channel counts now, so that connections to it can be checked
    // before the next rebuild prepares the node.
    if (io != nullptr)
        io->setParentGraph(this);

    return node.get();
}

// Takes the node out of the editable graph at once, while the published sequence can go on
// rendering it until the next rebuild. Returns false for an unknown id.
bool MivoAudioProcessorGraph::removeNode(juce::uint32 nodeId)
{
    disconnectNode(nodeId);

    for (int i = nodes.size(); --i >= 0;)
    {
        if (nodes.getUnchecked(i)->nodeId == nodeId)
        {
            // Released after the lock: a node without a render sequence dies with its last reference.
            Node::Ptr removed = nodes.getUnchecked(i);
            {
                const juce::SpinLock::ScopedLockType lock(accessLock);
                nodes.remove(i);
                nodesById.erase(nodeId);
            }
            return true;
        }
    }
    return false;
}

bool MivoAudioProcessorGraph::removeNode(Node* node)
{
    return node != nullptr && removeNode(node->nodeId);
}

// The map holds plain pointers, kept valid by the references in nodes. Any change to one container
// has to be made to the other under the same lock.
MivoAudioProcessorGraph::Node* MivoAudioProcessorGraph::getNodeForId(juce::uint32 nodeId) const
{
    auto found = nodesById.find(nodeId);
    return found != nodesById.end() ? found->second : nullptr;
}

// The pointer leads into the vector, so adding or removing a connection can invalidate it. An
// index outside the list gives null.
const MivoAudioProcessorGraph::Connection* MivoAudioProcessorGraph::getConnection(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, getNumConnections()) ? &connections[static_cast<size_t>(index)]
                                                                : nullptr;
}

const MivoAudioProcessorGraph::Connection*
MivoAudioProcessorGraph::getConnectionBetween(juce::uint32 sourceNodeId, int sourceChannel,
                                              juce::uint32 destNodeId, int destChannel) const
{
    // lower_bound yields the first connection not less than the wanted one, which may be a
    // different one, hence the equality test. The pointer returned is valid until the list is next
    // changed.
    const Connection wanted{sourceNodeId, sourceChannel, destNodeId, destChannel};
    auto found = std::lower_bound(connections.begin(), connections.end(), wanted);
    return found != connections.end() && *found == wanted ? &*found : nullptr;
}

// True when at least one connection joins the two nodes in this direction, whatever its channels.
bool MivoAudioProcessorGraph::isConnected(juce::uint32 sourceNodeId, juce::uint32 destNodeId) const
{
    return std::any_of(connections.begin(), connections.end(),
                       [&](const Connection& c)
                       { return c.sourceNodeId == sourceNodeId && c.destNodeId == destNodeId; });
}

// Checks against what the processors report now, so a connection that was accepted earlier can
// fail after a plug-in changes its layout. With 2 outputs, source channels 0 and 1 pass and 2
// fails; the MIDI index is compared first because it stands for a stream and not for an audio
// channel.
bool MivoAudioProcessorGraph::channelsValid(const Connection& c) const
{
    auto* source = getNodeForId(c.sourceNodeId);
    auto* dest = getNodeForId(c.destNodeId);
    if (source == nullptr || dest == nullptr)
        return false;

    const auto& from = *source->getProcessor();
    const auto& to = *dest->getProcessor();

    const bool sourceOk =
        c.sourceChannelIndex == midiChannelIndex
            ? from.producesMidi()
            : juce::isPositiveAndBelow(c.sourceChannelIndex, from.getTotalNumOutputChannels());
    const bool destOk = c.destChannelIndex == midiChannelIndex
                            ? to.acceptsMidi()
                            : juce::isPositiveAndBelow(c.destChannelIndex, to.getTotalNumInputChannels());
    return sourceOk && destOk;
}

bool MivoAudioProcessorGraph::canConnect(juce::uint32 sourceNodeId, int sourceChannel,
                                         juce::uint32 destNodeId, int destChannel) const
{
    if (sourceChannel < 0 || destChannel < 0 || sourceNodeId == destNodeId)
        return false;
    // MIDI joins only to MIDI: the test fails when exactly one end is the MIDI index.
    if ((sourceChannel == midiChannelIndex) != (destChannel == midiChannelIndex))
        return false;
    if (!channelsValid({sourceNodeId, sourceChannel, destNodeId, destChannel}))
        return false;
    // An existing connection is refused too, which keeps the list free of duplicates.
    return getConnectionBetween(sourceNodeId, sourceChannel, destNodeId, destChannel) == nullptr;
}

bool MivoAudioProcessorGraph::addConnection(juce::uint32 sourceNodeId, int sourceChannel,
                                            juce::uint32 destNodeId, int destChannel)
{
    if (!canConnect(sourceNodeId, sourceChannel, destNodeId, destChannel))
        return false;

    const Connection added{sourceNodeId, sourceChannel, destNodeId, destChannel};
    // Inserting at the upper bound keeps the list sorted without sorting it again. Appending
    // instead would break getConnectionBetween.
    connections.insert(std::upper_bound(connections.begin(), connections.end(), added), added);
    return true;
}

bool MivoAudioProcessorGraph::removeConnection(juce::uint32 sourceNodeId, int sourceChannel,
                                               juce::uint32 destNodeId, int destChannel)
{
    const Connection wanted{sourceNodeId, sourceChannel, destNodeId, destChannel};
    const auto before = connections.size();
    connections.erase(std::remove(connections.begin(), connections.end(), wanted), connections.end());
    return connections.size() != before;
}

// The index is a position in sorted order, so it shifts when connections before it come or go.
bool MivoAudioProcessorGraph::removeConnection(int index)
{
    if (!juce::isPositiveAndBelow(index, getNumConnections()))
        return false;
    connections.erase(connections.begin() + index);
    return true;
}

// Erasing keeps the remaining connections in order, so no new sort is needed. Returns whether
// anything was removed.
bool MivoAudioProcessorGraph::disconnectNode(juce::uint32 nodeId)
{
    const auto before = connections.size();
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [nodeId](const Connection& c)
                                     { return c.sourceNodeId == nodeId || c.destNodeId == nodeId; }),
                      connections.end());
    return connections.size() != before;
}

bool MivoAudioProcessorGraph::isConnectionLegal(const Connection& connection) const
{
    return channelsValid(connection);
}

bool MivoAudioProcessorGraph::removeIllegalConnections()
{
    bool removed = false;
    // Runs backwards so that erasing an entry does not move those still to be visited. The
    // unsigned index is tested before it is decremented, so the body last runs with 0.
    for (auto i = connections.size(); i-- > 0;)
    {
        if (!isConnectionLegal(connections[i]))
        {
            connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

// Empties the graph and, unlike the other edits, rebuilds by itself. The id counter is not reset,
// so automatic ids go on from where they were.
void MivoAudioProcessorGraph::clear()
{
    juce::ReferenceCountedArray<Node> removed;
    {
        // Only the swap happens under the spin lock. The nodes are released afterwards, so no
        // destructor runs while another thread is kept from the access flag.
        const juce::SpinLock::ScopedLockType lock(accessLock);
        removed.swapWith(nodes);
        nodesById.clear();
    }
    for (int i = removed.size(); --i >= 0;)
        removed.remove(i);
    connections.clear();
    connections.shrink_to_fit();
    buildRenderSequence();
}

void MivoAudioProcessorGraph::rebuild()
{
    buildRenderSequence();
}

// Publishes a default-constructed sequence, not null, because publish reads the latency of what it
// is given. When this returns, no running block uses the earlier sequence any more.
void MivoAudioProcessorGraph::releaseRenderSequence()
{
    publish(std::make_unique<RenderSequence>());
}

// Leaves two processors free when there are more than two: 8 give 6 render threads, 4 give 2 and 3
// give 1. The count includes the audio thread, so 6 render threads mean 5 workers.
int MivoAudioProcessorGraph::renderThreadCountFor(int numProcessors, bool multicore) noexcept
{
    if (!multicore || numProcessors <= 2)
        return 1;
    return std::max(1, numProcessors - 2);
}

// Swaps in a new sequence, which must not be null, and frees the old one. It blocks until the
// audio thread has finished any block that might use the old one, so it must not be called from
// inside processBlock.
void MivoAudioProcessorGraph::publish(std::unique_ptr<RenderSequence> sequence)
{
    // seq_cst, as the audio thread's count of started blocks: a block that may have taken the old
    // sequence is one that awaitAudioThread sees as started.
    published.exchange(sequence.get(), std::memory_order_seq_cst);
    // renderSequence still owns the old sequence during this wait. Moving the ownership first
    // would let it be freed under a running block.
    awaitAudioThread();

    std::unique_ptr<RenderSequence> old;
    {
        // Guards readers on other threads that look up the instance latencies through
        // renderSequence while holding the access flag. Destroying the old sequence is left until
        // the lock is released.
        const juce::SpinLock::ScopedLockType access(accessLock);
        old = std::exchange(renderSequence, std::move(sequence));
    }
    setLatencySamples(renderSequence->totalLatency);

    // The old sequence, with the last references to removed nodes and replaced workers, goes here:
    // on the calling thread, after the audio thread has let go of it.
    old.reset();
}

void MivoAudioProcessorGraph::awaitAudioThread() const
{
    // A snapshot is enough, because blocks that start later see whatever was changed before this
    // call. With 12 started and 11 ended it sleeps until the twelfth ends, even if a thirteenth
    // has begun by then; without a running block it returns at once.
    const auto started = blocksStarted.load(std::memory_order_seq_cst);
    while (blocksEnded.load(std::memory_order_acquire) < started)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Runs a change to some processors while rendering skips them, without stopping the rest of the
// graph. Unknown ids are ignored, and the change runs even when no node was found. It waits for
// the audio thread, so it must not be called from within a block.
void MivoAudioProcessorGraph::withNodesHeldOut(const std::vector<juce::uint32>& nodeIds,
                                               const std::function<void()>& change)
{
    std::vector<Node::Ptr> held;
    for (auto id : nodeIds)
        if (auto* node = getNodeForId(id))
        {
            // A counter and not a flag, so that overlapping calls for the same node work: the node
            // returns when the last of them has finished. The reference kept in held lets the node
            // outlive its removal by the change.
            node->heldOut.fetch_add(1, std::memory_order_seq_cst);
            held.emplace_back(node);
        }

    // The destructor lowers the counters again even if the change throws, which would otherwise
    // leave the nodes out of rendering for good.
    struct PutBack
    {
        std::vector<Node::Ptr>& nodes;
        ~PutBack()
        {
            for (auto& node : nodes)
                node->heldOut.fetch_sub(1, std::memory_order_seq_cst);
        }
    } putBack{held};

    // A block already under way may have passed the counter before it was raised, so the change
    // has to wait for that block to end.
    awaitAudioThread();
    change();
}

// Answers from the published sequence, so edits since the last rebuild do not show. Another thread
// needs the access flag to call this, because publish replaces renderSequence under it.
int MivoAudioProcessorGraph::getNodeLatency(juce::uint32 nodeId) const
{
    if (renderSequence == nullptr)
        return 0;
    auto found = renderSequence->nodeLatencies.find(nodeId);
    return found != renderSequence->nodeLatencies.end() ? found->second : 0;
}

// Gives -1 for a node that the current sequence does not contain, for example one added since the
// last rebuild.
int MivoAudioProcessorGraph::getRenderThreadOfNode(juce::uint32 nodeId) const
{
    if (renderSequence == nullptr)
        return -1;
    auto found = renderSequence->nodeThreads.find(nodeId);
    return found != renderSequence->nodeThreads.end() ? found->second : -1;
}

// One list of printed operations per render thread, in the order in which that thread runs them.
std::vector<juce::StringArray> MivoAudioProcessorGraph::describeRenderSequence() const
{
    std::vector<juce::StringArray> lists;
    if (renderSequence != nullptr)
        for (const auto& ops : renderSequence->threadOps)
        {
            lists.emplace_back();
            for (const auto& op : ops)
                lists.back().add(op->print());
        }
    return lists;
}

void MivoAudioProcessorGraph::buildRenderSequence()
{
    // prepareToPlay already holds this lock when it calls here, which works because a JUCE
    // critical section can be entered again by the same thread.
    const juce::ScopedLock preparing(preparationLock);
    removeIllegalConnections();

    // Counted anew on every build, so a switch of the multicore setting takes effect here.
    const auto count = renderThreadCountFor(processorCount, multicore);
    if (count != renderThreadCount)
    {
        // The old workers live on in the sequences built for them until those are released.
        jobThreads = count > 1 ? std::make_shared<JobThreads>(count - 1) : nullptr;
        renderThreadCount = count;
    }

    // Only nodes that are not prepared act, and no published sequence renders those: release
    // takes the sequence away before it unprepares anything.
    if (prepared)
        for (auto* node : nodes)
            node->prepare(graphSampleRate, graphBlockSize, this, singlePrecision);

    // Built from the cleaned connection list. While the graph is not prepared the block size
    // passed is 0, since the nodes have not been prepared for any length either.
    auto sequence = RenderSequence::build(nodes, connections, renderThreadCount, delayCompensation,
                                          prepared ? graphBlockSize : 0, graphSampleRate);
    // The sequence shares ownership of the workers, so replacing jobThreads cannot stop threads
    // that a published sequence still uses.
    sequence->workers = jobThreads;
    publish(std::move(sequence));
}

//==============================================================================
void MivoAudioProcessorGraph::prepareToPlay(double sampleRate, int blockSize)
{
    const juce::ScopedLock preparing(preparationLock);
    // Has to come first: below, nodes are unprepared and the context's buffers resized, which no
    // running block may be using.
    releaseRenderSequence();

    // A plug-in prepared for a shorter block must not be handed a longer one: prepared again.
    if (prepared && (sampleRate != graphSampleRate || blockSize != graphBlockSize))
        for (auto* node : nodes)
            node->unprepare();

    graphSampleRate = sampleRate;
    graphBlockSize = blockSize;
    prepared = true;

    // Sized here so that rendering does not allocate. There is at least one channel even for a
    // graph without outputs, and a negative block size counts as 0.
    context->audioOutput.setSize(std::max(1, getTotalNumOutputChannels()), std::max(0, blockSize));
    context->audioOutput.clear();
    context->midiOutput.clear();

    // Prepares the nodes that are not yet prepared and publishes the sequence for the new
    // settings. It relies on the rate, block size and prepared flag set above.
    buildRenderSequence();
}

void MivoAudioProcessorGraph::releaseResources()
{
    const juce::ScopedLock preparing(preparationLock);
    // Nothing renders a node once it is released.
    releaseRenderSequence();
    // Until the next prepareToPlay, rebuilds leave the nodes unprepared and build for block size
    // 0.
    prepared = false;
    for (auto* node : nodes)
        node->unprepare();
    context->midiOutput.clear();
}

void MivoAudioProcessorGraph::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Counts the block before loading the pointer. In the single order of these seq_cst
    // operations, either this block sees the newly published sequence or publish sees this block
    // as started and waits for it. Loading first would leave a gap in which the sequence could be
    // freed.
    const auto block = blocksStarted.fetch_add(1, std::memory_order_seq_cst) + 1;
    auto* sequence = published.load(std::memory_order_seq_cst);

    // With no sequence at all, audio and MIDI pass through unchanged, but the block is still
    // counted as ended below.
    if (sequence != nullptr)
    {
        const auto numSamples = buffer.getNumSamples();
        if (!sequence->isRenderable())
        {
            // Without clearing, the host would get its own input back as output.
            buffer.clear();
            midi.clear();
        }
        else
        {
            context->audioInput = &buffer;
            context->midiInput = &midi;
            context->midiOutput.clear();

            int offset = 0;
            // Splits a host block longer than the sequence was built for: 1000 samples at block
            // size 512 become parts of 512 and 488. The do loop makes an empty block still pass
            // through once, with a part of 0 samples.
            do
            {
                const auto part = std::min(numSamples - offset, sequence->blockSize);
                renderPart(*sequence, buffer, offset, part);
                offset += part;
            } while (offset < numSamples);

            // The MIDI input nodes read from this same buffer, so it may be emptied only after the
            // last part. The output has been gathered apart from it in the meantime.
            midi.clear();
            MidiAppender(midi).addEvents(context->midiOutput, 0, numSamples, 0);
            context->audioInput = nullptr;
            context->midiInput = nullptr;
        }
    }

    // Release: pairs with awaitAudioThread; the message thread may free what this block used.
    blocksEnded.store(block, std::memory_order_release);
}

void MivoAudioProcessorGraph::renderPart(RenderSequence& sequence, juce::AudioBuffer<float>& buffer, int offset,
                                         int numSamples)
{
    context->offset = offset;
    auto& output = context->audioOutput;
    // Output nodes add to this buffer, so leftovers from the previous part would be heard again.
    for (int c = 0; c < output.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear(output.getWritePointer(c), numSamples);

    // Without workers, or with a single list, the lists run one after another on the audio thread.
    if (sequence.workers != nullptr && sequence.threadOps.size() > 1)
        sequence.workers->render(sequence.threadOps, sequence.buffers, numSamples);
    else
        for (const auto& ops : sequence.threadOps)
            renderops::runOps(ops, sequence.buffers, numSamples);

    if (numSamples <= 0)
        return;
    // The host's buffer holds both input and output. It is overwritten only after this part has
    // rendered, and only within the part's range, so later parts still find their input. With 4
    // buffer channels and 2 outputs, channels 0 and 1 are copied and 2 and 3 are silenced.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (c < output.getNumChannels())
            juce::FloatVectorOperations::copy(buffer.getWritePointer(c, offset), output.getReadPointer(c),
                                              numSamples);
        else
            juce::FloatVectorOperations::clear(buffer.getWritePointer(c, offset), numSamples);
    }
}

void MivoAudioProcessorGraph::reset()
{
    std::vector<juce::uint32> ids;
    for (auto* node : nodes)
        ids.push_back(node->nodeId);
    // Holds all nodes out together, so that no processor is reset in the middle of its own
    // processing.
    withNodesHeldOut(ids,
                     [this]
                     {
                         for (auto* node : nodes)
                             node->getProcessor()->reset();
                     });
}

void MivoAudioProcessorGraph::setNonRealtime(bool isNonRealtime) noexcept
{
    // Sets the graph's own flag first; the hosted processors follow once rendering has let go of
    // them.
    AudioProcessor::setNonRealtime(isNonRealtime);
    std::vector<juce::uint32> ids;
    for (auto* node : nodes)
        ids.push_back(node->nodeId);
    withNodesHeldOut(ids,
                     [&]
                     {
                         for (auto* node : nodes)
                             node->getProcessor()->setNonRealtime(isNonRealtime);
                     });
}

// Reaches the nodes present now; addNode passes the current play head to those that come later.
void MivoAudioProcessorGraph::setPlayHead(juce::AudioPlayHead* newPlayHead)
{
    const juce::ScopedLock lock(getCallbackLock());
    AudioProcessor::setPlayHead(newPlayHead);
    for (auto* node : nodes)
        node->getProcessor()->setPlayHead(newPlayHead);
}

//==============================================================================
MivoAudioProcessorGraph::AudioGraphIOProcessor::AudioGraphIOProcessor(IODeviceType t) : type(t) {}

// The unique id is a hash of this text, so changing a name also changes the id by which
// InternalPluginFormat finds the type.
const juce::String MivoAudioProcessorGraph::AudioGraphIOProcessor::getName() const
{
    switch (type)
    {
    case audioInputNode:
        return "Audio Input";
    case audioOutputNode:
        return "Audio Output";
    case midiInputNode:
        return "Midi Input";
    case midiOutputNode:
        return "Midi Output";
    }
    return {};
}

// Channel directions are seen from inside the graph: the output node consumes what the graph sends
// out. For a graph with 2 inputs and 4 outputs, the audio output node gets 4 inputs and no
// outputs, the audio input node no inputs and 2 outputs, and the MIDI nodes no audio channels.
// Null detaches the processor and leaves its counts as they were.
void MivoAudioProcessorGraph::AudioGraphIOProcessor::setParentGraph(MivoAudioProcessorGraph* newGraph)
{
    graph = newGraph;
    if (graph == nullptr)
        return;

    setPlayConfigDetails(type == audioOutputNode ? graph->getTotalNumOutputChannels() : 0,
                         type == audioInputNode ? graph->getTotalNumInputChannels() : 0, getSampleRate(),
                         getBlockSize());
    updateHostDisplay();
}

void MivoAudioProcessorGraph::AudioGraphIOProcessor::processBlock(juce::AudioBuffer<float>& buffer,
                                                                  juce::MidiBuffer& midi)
{
    process(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), midi);
}

// Moves one part between the node's channels and the graph's context. Without a parent graph it
// leaves its buffers untouched.
void MivoAudioProcessorGraph::AudioGraphIOProcessor::process(float* const* channels, int numChannels,
                                                             int numSamples, juce::MidiBuffer& midi)
{
    if (graph == nullptr)
        return;
    auto& context = *graph->context;

    switch (type)
    {
    case audioInputNode:
        // Reads from the part's offset because the input spans the whole host block. Node channels
        // beyond the host's count are not written here.
        if (context.audioInput != nullptr)
            for (int c = std::min(context.audioInput->getNumChannels(), numChannels); --c >= 0;)
                juce::FloatVectorOperations::copy(
                    channels[c], context.audioInput->getReadPointer(c, context.offset), numSamples);
        break;
    case audioOutputNode:
        // Adds instead of copying, so several output nodes are mixed. No offset is needed, since
        // audioOutput holds just the current part.
        for (int c = std::min(context.audioOutput.getNumChannels(), numChannels); --c >= 0;)
            juce::FloatVectorOperations::add(context.audioOutput.getWritePointer(c), channels[c], numSamples);
        break;
    case midiInputNode:
        // Takes the events of this part and shifts them to the part's own time: at offset 512, an
        // event at sample 600 arrives at 88.
        if (context.midiInput != nullptr)
            MidiAppender(midi).addEvents(*context.midiInput, context.offset, numSamples, -context.offset);
        break;
    case midiOutputNode:
        // The reverse shift, from part time to block time: at offset 512, an event at 88 is stored
        // at 600. Events of successive parts thus gather in one buffer.
        MidiAppender(context.midiOutput).addEvents(midi, 0, numSamples, context.offset);
        break;
    }
}

void MivoAudioProcessorGraph::AudioGraphIOProcessor::fillInPluginDescription(juce::PluginDescription& d) const
{
    d.name = getName();
    // Derived from the name, so it is the same for every instance of a type, and descriptions can
    // be matched by it.
    d.uniqueId = d.name.hashCode();
    d.deprecatedUid = d.uniqueId;
    d.category = "I/O devices";
    d.pluginFormatName = "graph-io";
    d.manufacturerName = "Sorvix";
    d.version = "1.0";
    d.isInstrument = false;
    // With a parent graph the audio nodes report the graph's current channel counts, which may
    // have changed since setParentGraph; otherwise the processor's own counts are used.
    d.numInputChannels = (type == audioOutputNode && graph != nullptr) ? graph->getTotalNumOutputChannels()
                                                                       : getTotalNumInputChannels();
    d.numOutputChannels = (type == audioInputNode && graph != nullptr) ? graph->getTotalNumInputChannels()
                                                                       : getTotalNumOutputChannels();
}
