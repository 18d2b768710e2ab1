#include "hosting/graph/MivoAudioProcessorGraph.h"

#include <algorithm>
#include <map>

namespace
{
constexpr int midiReserveBytes = 4096;

/** Holds a removed external plug-in for a second so that it dies on the message thread, outside
    any rebuild and after the host has let go of its render sequence. */
class DelayedPluginDeleter : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void start(std::shared_ptr<juce::AudioProcessor> processor)
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return; // nothing could fire the timer: let the last reference go now

        auto* deleter = new DelayedPluginDeleter(std::move(processor));
        deleter->startTimer(1000);
    }

private:
    explicit DelayedPluginDeleter(std::shared_ptr<juce::AudioProcessor> p) : processor(std::move(p)) {}

    void timerCallback() override
    {
        stopTimer();
        delete this;
    }

    std::shared_ptr<juce::AudioProcessor> processor;
};

bool isExternalFormat(const juce::String& formatName)
{
    return formatName == "VST" || formatName == "VST3" || formatName == "LADSPA" || formatName == "AudioUnit";
}
} // namespace

//==============================================================================
struct MivoAudioProcessorGraph::RenderContext
{
    juce::AudioBuffer<float>* audioInput = nullptr;
    juce::AudioBuffer<float> audioOutput;
    juce::MidiBuffer* midiInput = nullptr;
    juce::MidiBuffer midiOutput;

    RenderContext() { midiOutput.ensureSize(midiReserveBytes); }
};

/** A flat list of steps in dependency order. Each step owns the buffers its node renders into, so
    a source's output stays readable by every node it feeds later in the same block. */
struct MivoAudioProcessorGraph::RenderSequence
{
    struct AudioInput
    {
        int sourceStep = 0;
        int sourceChannel = 0;
        int destChannel = 0;
        std::vector<float> delayLine; // empty when the input needs no compensation
        size_t delayPosition = 0;
    };

    struct Step
    {
        Node::Ptr node;
        AudioGraphIOProcessor* io = nullptr;
        int numChannels = 0;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
        std::vector<AudioInput> audioInputs;
        std::vector<int> midiSources;
    };

    std::vector<Step> steps;
    std::map<juce::uint32, int> latencies;
    int latency = 0;
    int capacity = 0;

    void ensureCapacity(int numSamples)
    {
        if (numSamples <= capacity)
            return;
        for (auto& step : steps)
            step.audio.setSize(step.numChannels, numSamples, false, true, true);
        capacity = numSamples;
    }

    void render(int numSamples)
    {
        ensureCapacity(numSamples);

        for (auto& step : steps)
        {
            auto* const* channels = step.audio.getArrayOfWritePointers();
            for (int c = 0; c < step.numChannels; ++c)
                juce::FloatVectorOperations::clear(channels[c], numSamples);

            for (auto& input : step.audioInputs)
                mixInput(input, channels[input.destChannel], numSamples);

            step.midi.clear();
            for (auto source : step.midiSources)
                step.midi.addEvents(steps[static_cast<size_t>(source)].midi, 0, numSamples, 0);

            if (step.io != nullptr)
            {
                step.io->process(channels, step.numChannels, numSamples, step.midi);
                continue;
            }

            auto& processor = *step.node->getProcessor();
            if (processor.isSuspended())
            {
                for (int c = 0; c < step.numChannels; ++c)
                    juce::FloatVectorOperations::clear(channels[c], numSamples);
                step.midi.clear();
            }
            else if (numSamples == step.audio.getNumSamples())
            {
                processor.processBlock(step.audio, step.midi);
            }
            else
            {
                // A shorter block: a view on the same channels (no allocation below 32 channels).
                juce::AudioBuffer<float> view(channels, step.numChannels, numSamples);
                processor.processBlock(view, step.midi);
            }
        }
    }

    void mixInput(AudioInput& input, float* dest, int numSamples)
    {
        const auto* source =
            steps[static_cast<size_t>(input.sourceStep)].audio.getReadPointer(input.sourceChannel);

        if (input.delayLine.empty())
        {
            juce::FloatVectorOperations::add(dest, source, numSamples);
            return;
        }

        auto& line = input.delayLine;
        auto position = input.delayPosition;
        for (int i = 0; i < numSamples; ++i)
        {
            dest[i] += line[position];
            line[position] = source[i];
            if (++position == line.size())
                position = 0;
        }
        input.delayPosition = position;
    }
};

//==============================================================================
bool MivoAudioProcessorGraph::Connection::operator==(const Connection& other) const noexcept
{
    return sourceNodeId == other.sourceNodeId && sourceChannelIndex == other.sourceChannelIndex &&
           destNodeId == other.destNodeId && destChannelIndex == other.destChannelIndex;
}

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
    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(processor.get()))
    {
        juce::PluginDescription description;
        instance->fillInPluginDescription(description);
        externalPlugin = isExternalFormat(description.pluginFormatName);
    }
}

MivoAudioProcessorGraph::Node::~Node()
{
    if (externalPlugin && processor != nullptr)
        DelayedPluginDeleter::start(std::move(processor));
}

void MivoAudioProcessorGraph::Node::prepare(double sampleRate, int blockSize, MivoAudioProcessorGraph* graph,
                                            juce::AudioProcessor::ProcessingPrecision precision)
{
    if (prepared)
        return;
    prepared = true;

    if (auto* io = dynamic_cast<AudioGraphIOProcessor*>(processor.get()))
        io->setParentGraph(graph);

    processor->setProcessingPrecision(
        processor->supportsDoublePrecisionProcessing() ? precision : juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
}

void MivoAudioProcessorGraph::Node::unprepare()
{
    if (!prepared)
        return;
    prepared = false;
    processor->releaseResources();
}

//==============================================================================
MivoAudioProcessorGraph::MivoAudioProcessorGraph() : context(std::make_unique<RenderContext>()) {}

MivoAudioProcessorGraph::~MivoAudioProcessorGraph()
{
    releaseRenderSequence();
    clear();
    renderSequence.reset();
}

MivoAudioProcessorGraph::Node*
MivoAudioProcessorGraph::addNode(std::shared_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId)
{
    if (processor == nullptr || processor.get() == this)
        return nullptr;

    for (int i = nodes.size(); --i >= 0;)
        if (nodes.getUnchecked(i)->getProcessor() == processor.get())
            return nullptr;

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

    auto* io = dynamic_cast<AudioGraphIOProcessor*>(processor.get());
    Node::Ptr node = new Node(nodeId, std::move(processor));
    {
        const juce::SpinLock::ScopedLockType lock(accessLock);
        nodes.add(node);
    }

    if (io != nullptr)
        io->setParentGraph(this);

    return node.get();
}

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

MivoAudioProcessorGraph::Node* MivoAudioProcessorGraph::getNodeForId(juce::uint32 nodeId) const
{
    for (int i = nodes.size(); --i >= 0;)
        if (nodes.getUnchecked(i)->nodeId == nodeId)
            return nodes.getUnchecked(i).get();
    return nullptr;
}

const MivoAudioProcessorGraph::Connection* MivoAudioProcessorGraph::getConnection(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, getNumConnections()) ? &connections[static_cast<size_t>(index)]
                                                                : nullptr;
}

const MivoAudioProcessorGraph::Connection*
MivoAudioProcessorGraph::getConnectionBetween(juce::uint32 sourceNodeId, int sourceChannel,
                                              juce::uint32 destNodeId, int destChannel) const
{
    const Connection wanted{sourceNodeId, sourceChannel, destNodeId, destChannel};
    auto found = std::lower_bound(connections.begin(), connections.end(), wanted);
    return found != connections.end() && *found == wanted ? &*found : nullptr;
}

bool MivoAudioProcessorGraph::isConnected(juce::uint32 sourceNodeId, juce::uint32 destNodeId) const
{
    return std::any_of(connections.begin(), connections.end(),
                       [&](const Connection& c)
                       { return c.sourceNodeId == sourceNodeId && c.destNodeId == destNodeId; });
}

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
    if ((sourceChannel == midiChannelIndex) != (destChannel == midiChannelIndex))
        return false;
    if (!channelsValid({sourceNodeId, sourceChannel, destNodeId, destChannel}))
        return false;
    return getConnectionBetween(sourceNodeId, sourceChannel, destNodeId, destChannel) == nullptr;
}

bool MivoAudioProcessorGraph::addConnection(juce::uint32 sourceNodeId, int sourceChannel,
                                            juce::uint32 destNodeId, int destChannel)
{
    if (!canConnect(sourceNodeId, sourceChannel, destNodeId, destChannel))
        return false;

    const Connection added{sourceNodeId, sourceChannel, destNodeId, destChannel};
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

bool MivoAudioProcessorGraph::removeConnection(int index)
{
    if (!juce::isPositiveAndBelow(index, getNumConnections()))
        return false;
    connections.erase(connections.begin() + index);
    return true;
}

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

void MivoAudioProcessorGraph::clear()
{
    juce::ReferenceCountedArray<Node> removed;
    {
        const juce::SpinLock::ScopedLockType lock(accessLock);
        removed.swapWith(nodes);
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

void MivoAudioProcessorGraph::releaseRenderSequence()
{
    auto empty = std::make_unique<RenderSequence>();
    swapRenderSequence(empty);
}

void MivoAudioProcessorGraph::swapRenderSequence(std::unique_ptr<RenderSequence>& sequence)
{
    {
        const juce::ScopedLock lock(getCallbackLock());
        context->midiOutput.clear();
        {
            const juce::SpinLock::ScopedLockType access(accessLock);
            std::swap(renderSequence, sequence);
        }
        setLatencySamples(renderSequence->latency);
    }
    // The old sequence, and with it the last reference to any removed node, goes here: outside the
    // locks, on the calling (message) thread, where no reader can still be looking at it.
    sequence.reset();
}

int MivoAudioProcessorGraph::getNodeLatency(juce::uint32 nodeId) const
{
    if (renderSequence == nullptr)
        return 0;
    auto found = renderSequence->latencies.find(nodeId);
    return found != renderSequence->latencies.end() ? found->second : 0;
}

void MivoAudioProcessorGraph::buildRenderSequence()
{
    const juce::ScopedLock preparing(preparationLock);
    if (prepared)
        for (auto* node : nodes)
            node->prepare(graphSampleRate, graphBlockSize, this, singlePrecision);

    removeIllegalConnections();

    const auto count = static_cast<size_t>(nodes.size());
    std::map<juce::uint32, size_t> indexOf;
    for (size_t i = 0; i < count; ++i)
        indexOf[nodes.getUnchecked(static_cast<int>(i))->nodeId] = i;

    // Whether the node can reach itself through nodes not placed yet.
    auto liesOnCycle = [&](size_t start, const std::vector<bool>& placedNodes)
    {
        std::vector<bool> seen(count, false);
        std::vector<size_t> pending{start};
        while (!pending.empty())
        {
            const auto from = nodes.getUnchecked(static_cast<int>(pending.back()))->nodeId;
            pending.pop_back();
            for (const auto& c : connections)
            {
                if (c.sourceNodeId != from)
                    continue;
                const auto to = indexOf[c.destNodeId];
                if (to == start)
                    return true;
                if (!placedNodes[to] && !seen[to])
                {
                    seen[to] = true;
                    pending.push_back(to);
                }
            }
        }
        return false;
    };

    // Dependency order, ties kept in order of addition. When only cycles are left, the earliest node
    // on one is placed first; its input from later in the cycle then arrives one block late.
    std::vector<int> pendingInputs(count, 0);
    for (const auto& c : connections)
        ++pendingInputs[indexOf[c.destNodeId]];

    std::vector<size_t> order;
    std::vector<bool> placed(count, false);
    order.reserve(count);
    while (order.size() < count)
    {
        size_t next = count;
        for (size_t i = 0; i < count && next == count; ++i)
            if (!placed[i] && pendingInputs[i] == 0)
                next = i;
        for (size_t i = 0; i < count && next == count; ++i)
            if (!placed[i] && liesOnCycle(i, placed))
                next = i;
        for (size_t i = 0; i < count && next == count; ++i) // unreachable: what is left holds a cycle
            if (!placed[i])
                next = i;

        placed[next] = true;
        order.push_back(next);
        const auto id = nodes.getUnchecked(static_cast<int>(next))->nodeId;
        for (const auto& c : connections)
            if (c.sourceNodeId == id)
                --pendingInputs[indexOf[c.destNodeId]];
    }

    std::vector<int> stepOf(count, -1);
    for (size_t s = 0; s < order.size(); ++s)
        stepOf[order[s]] = static_cast<int>(s);

    // Latency reaching each node's input and leaving its output, sources placed earlier only.
    std::vector<int> inputLatency(count, 0), outputLatency(count, 0);
    for (auto index : order)
    {
        const auto id = nodes.getUnchecked(static_cast<int>(index))->nodeId;
        int latest = 0;
        for (const auto& c : connections)
        {
            const auto source = indexOf[c.sourceNodeId];
            if (c.destNodeId == id && stepOf[source] < stepOf[index])
                latest = std::max(latest, outputLatency[source]);
        }
        inputLatency[index] = delayCompensation ? latest : 0;
        outputLatency[index] =
            delayCompensation
                ? latest + nodes.getUnchecked(static_cast<int>(index))->getProcessor()->getLatencySamples()
                : 0;
    }

    auto sequence = std::make_unique<RenderSequence>();
    for (size_t i = 0; i < count; ++i)
    {
        auto* node = nodes.getUnchecked(static_cast<int>(i)).get();
        sequence->latencies[node->nodeId] = outputLatency[i];

        auto* io = dynamic_cast<AudioGraphIOProcessor*>(node->getProcessor());
        if (io != nullptr && io->getType() == AudioGraphIOProcessor::audioOutputNode)
            sequence->latency = std::max(sequence->latency, inputLatency[i]);
    }

    if (prepared)
    {
        sequence->capacity = graphBlockSize;
        sequence->steps.resize(count);
        for (size_t s = 0; s < count; ++s)
        {
            const auto index = order[s];
            auto& step = sequence->steps[s];
            step.node = nodes.getUnchecked(static_cast<int>(index));
            step.io = dynamic_cast<AudioGraphIOProcessor*>(step.node->getProcessor());
            const auto& processor = *step.node->getProcessor();
            step.numChannels =
                std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
            step.audio.setSize(step.numChannels, graphBlockSize);
            step.audio.clear();
            step.midi.ensureSize(midiReserveBytes);

            for (const auto& c : connections)
            {
                if (c.destNodeId != step.node->nodeId)
                    continue;
                const auto source = indexOf[c.sourceNodeId];
                if (c.destChannelIndex == midiChannelIndex)
                {
                    step.midiSources.push_back(stepOf[source]);
                    continue;
                }
                RenderSequence::AudioInput input;
                input.sourceStep = stepOf[source];
                input.sourceChannel = c.sourceChannelIndex;
                input.destChannel = c.destChannelIndex;
                if (stepOf[source] < stepOf[index])
                {
                    const auto delay = inputLatency[index] - outputLatency[source];
                    if (delay > 0)
                        input.delayLine.assign(static_cast<size_t>(delay), 0.0f);
                }
                step.audioInputs.push_back(std::move(input));
            }
        }
    }

    swapRenderSequence(sequence);
}

//==============================================================================
void MivoAudioProcessorGraph::prepareToPlay(double sampleRate, int blockSize)
{
    const juce::ScopedLock preparing(preparationLock);
    graphSampleRate = sampleRate;
    graphBlockSize = blockSize;
    prepared = true;

    context->audioOutput.setSize(std::max(1, getTotalNumOutputChannels()), blockSize, false, false, true);
    context->audioOutput.clear();
    context->midiOutput.clear();

    releaseRenderSequence();
    buildRenderSequence();
    context->midiOutput.clear();
}

void MivoAudioProcessorGraph::releaseResources()
{
    const juce::ScopedLock preparing(preparationLock);
    prepared = false;
    for (auto* node : nodes)
        node->unprepare();
    context->midiOutput.clear();
}

void MivoAudioProcessorGraph::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (renderSequence == nullptr)
        return;

    const auto numSamples = buffer.getNumSamples();
    context->audioInput = &buffer;
    context->audioOutput.setSize(std::max(1, buffer.getNumChannels()), numSamples, false, false, true);
    context->audioOutput.clear();
    context->midiInput = &midi;
    context->midiOutput.clear();

    renderSequence->render(numSamples);

    if (buffer.getNumChannels() > 0 && numSamples > 0)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom(c, 0, context->audioOutput, c, 0, numSamples);

    midi.clear();
    midi.addEvents(context->midiOutput, 0, numSamples, 0);
    context->audioInput = nullptr;
    context->midiInput = nullptr;
}

void MivoAudioProcessorGraph::reset()
{
    const juce::ScopedLock lock(getCallbackLock());
    for (auto* node : nodes)
        node->getProcessor()->reset();
}

void MivoAudioProcessorGraph::setNonRealtime(bool isNonRealtime) noexcept
{
    const juce::ScopedLock lock(getCallbackLock());
    AudioProcessor::setNonRealtime(isNonRealtime);
    for (auto* node : nodes)
        node->getProcessor()->setNonRealtime(isNonRealtime);
}

void MivoAudioProcessorGraph::setPlayHead(juce::AudioPlayHead* newPlayHead)
{
    const juce::ScopedLock lock(getCallbackLock());
    AudioProcessor::setPlayHead(newPlayHead);
    for (auto* node : nodes)
        node->getProcessor()->setPlayHead(newPlayHead);
}

//==============================================================================
MivoAudioProcessorGraph::AudioGraphIOProcessor::AudioGraphIOProcessor(IODeviceType t) : type(t) {}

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

void MivoAudioProcessorGraph::AudioGraphIOProcessor::process(float* const* channels, int numChannels,
                                                             int numSamples, juce::MidiBuffer& midi)
{
    if (graph == nullptr)
        return;
    auto& context = *graph->context;

    switch (type)
    {
    case audioInputNode:
        if (context.audioInput != nullptr)
            for (int c = std::min(context.audioInput->getNumChannels(), numChannels); --c >= 0;)
                juce::FloatVectorOperations::copy(channels[c], context.audioInput->getReadPointer(c),
                                                  numSamples);
        break;
    case audioOutputNode:
        for (int c = std::min(context.audioOutput.getNumChannels(), numChannels); --c >= 0;)
            context.audioOutput.addFrom(c, 0, channels[c], numSamples);
        break;
    case midiInputNode:
        if (context.midiInput != nullptr)
            midi.addEvents(*context.midiInput, 0, numSamples, 0);
        break;
    case midiOutputNode:
        context.midiOutput.addEvents(midi, 0, numSamples, 0);
        break;
    }
}

void MivoAudioProcessorGraph::AudioGraphIOProcessor::fillInPluginDescription(juce::PluginDescription& d) const
{
    d.name = getName();
    d.uniqueId = d.name.hashCode();
    d.deprecatedUid = d.uniqueId;
    d.category = "I/O devices";
    d.pluginFormatName = "graph-io";
    d.manufacturerName = "Sorvix";
    d.version = "1.0";
    d.isInstrument = false;
    d.numInputChannels = (type == audioOutputNode && graph != nullptr) ? graph->getTotalNumOutputChannels()
                                                                       : getTotalNumInputChannels();
    d.numOutputChannels = (type == audioInputNode && graph != nullptr) ? graph->getTotalNumInputChannels()
                                                                       : getTotalNumOutputChannels();
}
