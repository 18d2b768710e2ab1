/*
 * Owns the plug-in graph and keeps plug-in instances, their connections and their editor windows
 * in step under integer node ids. New plug-ins are created from a description, widened to stereo
 * where possible, put into the graph and then announced to the listeners. Removal runs the other
 * way: the window closes first, the listeners hear of it while the node can still be found, and
 * then the node goes. Audio and play settings pass straight through to the graph. At the end,
 * accessors and state helpers let other code reach a plug-in by id and carry its state as text.
 */
#include "hosting/graph/FilterGraph.h"

#include "foundation/logging/InstanceLog.h"
#include "foundation/parameters/Vst2Effect.h"
#include "hosting/graph/AnyThreadPluginFormat.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/graph/PluginWindow.h"

#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace
{
/** A plug-in whose main bus comes up mono is used in stereo when that bus can take two channels. */
void widenMonoMainBus(juce::AudioPluginInstance& instance, bool isInput)
{
    // The total covers all buses, so 1 means a lone mono channel. A mono main bus beside a stereo
    // side-chain totals 3 and is left alone.
    const auto total = isInput ? instance.getTotalNumInputChannels() : instance.getTotalNumOutputChannels();
    if (total != 1)
        return;
    if (auto* bus = instance.getBus(isInput, 0))
        if (bus->isNumberOfChannelsSupported(2))
            bus->setNumberOfChannels(2);
}
} // namespace

//==============================================================================
FilterGraph::Connection::Connection(std::uint32_t sourceNode, std::int32_t sourceChannelIndex,
                                    std::uint32_t destNode, std::int32_t destChannelIndex) noexcept
    : sourceNodeId(sourceNode), sourceChannel(sourceChannelIndex), destNodeId(destNode),
      destChannel(destChannelIndex)
{
}

bool FilterGraph::Connection::operator==(const Connection& other) const noexcept
{
    return sourceNodeId == other.sourceNodeId && sourceChannel == other.sourceChannel &&
           destNodeId == other.destNodeId && destChannel == other.destChannel;
}

// Orders by source node, source channel, destination node, then destination channel, the same four
// fields that operator== compares. So (1, 0, 5, 0) comes before (1, 1, 2, 0): the source channel
// decides before the destination is looked at. A new field has to go into both operators, or
// ordered containers and equality disagree.
bool FilterGraph::Connection::operator<(const Connection& other) const noexcept
{
    if (sourceNodeId != other.sourceNodeId)
        return sourceNodeId < other.sourceNodeId;
    if (sourceChannel != other.sourceChannel)
        return sourceChannel < other.sourceChannel;
    if (destNodeId != other.destNodeId)
        return destNodeId < other.destNodeId;
    return destChannel < other.destChannel;
}

//==============================================================================
FilterGraph::FilterGraph(int inputs, int outputs, juce::KnownPluginList& known,
                         juce::AudioPluginFormatManager& formats, logging::InstanceLog* log)
    : numInputs(inputs), numOutputs(outputs), knownPlugins(known), formatManager(formats),
      graph(std::make_unique<MivoAudioProcessorGraph>()), instanceLog(log)
{
    // Gives the graph a rate and block size before the first prepareToPlay, because
    // createPluginInstance passes the graph's current values to new plug-ins.
    graph->setPlayConfigDetails(numInputs, numOutputs, 44100.0, 8192);
}

FilterGraph::~FilterGraph()
{
    // The order matters: windows go before the instances they show, clear() still reaches the
    // listeners with its nodeRemoving calls, and the graph is freed last.
    closeAllWindows();
    clear();
    listeners.clear();
    graph.reset();
}

void FilterGraph::prepareToPlay(double sampleRate, int blockSize)
{
    // The preparation lock is taken before the callback lock, here and in releaseResources; the
    // reverse order in one place could deadlock the two. Both are still held while the listeners
    // run below, so a listener must not wait for a thread that needs either.
    const juce::ScopedLock preparing(graph->getPreparationLock());
    const juce::ScopedLock lock(graph->getCallbackLock());
    const auto previousRate = lastSampleRate;
    lastSampleRate = sampleRate;

    graph->setPlayConfigDetails(numInputs, numOutputs, sampleRate, blockSize);
    graph->prepareToPlay(sampleRate, blockSize);

    // Going from 44100 to 48000 sends sampleRateChanged and then graphChanged; preparing again at
    // 48000 sends only graphChanged. NaN on either side counts as a change.
    if (sampleRate != previousRate || std::isnan(sampleRate) || std::isnan(previousRate))
        listeners.call([&](Listener& l) { l.sampleRateChanged(*this, sampleRate); });
    listeners.call([&](Listener& l) { l.graphChanged(*this); });
}

void FilterGraph::releaseResources()
{
    const juce::ScopedLock preparing(graph->getPreparationLock());
    const juce::ScopedLock lock(graph->getCallbackLock());
    graph->releaseResources();
}

void FilterGraph::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // A suspended graph gives silence and no MIDI; without the clearing, the input in these shared
    // buffers would pass through as output.
    if (graph->isSuspended())
    {
        audio.clear();
        midi.clear();
        return;
    }
    graph->processBlock(audio, midi);
}

void FilterGraph::setPlayHead(juce::AudioPlayHead* playHead)
{
    graph->setPlayHead(playHead);
}

int FilterGraph::getLatencySamples() const
{
    return graph->getLatencySamples();
}

void FilterGraph::setMulticore(bool shouldBeMulticore)
{
    graph->setMulticore(shouldBeMulticore);
}

void FilterGraph::setDelayCompensation(bool shouldCompensate)
{
    graph->setDelayCompensation(shouldCompensate);
}

void FilterGraph::rebuild()
{
    // Listeners are told after the rebuild, so they read the new state of the graph.
    graph->rebuild();
    listeners.call([&](Listener& l) { l.graphChanged(*this); });
}

//==============================================================================
AnyThreadPluginFormat* FilterGraph::findAnyThreadFormat(const juce::PluginDescription& description) const
{
    // Finds the program's own format by its exact name. Null means a hosted plug-in, which
    // createPluginInstance then makes through the format manager instead.
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
        if (auto* format = dynamic_cast<AnyThreadPluginFormat*>(formatManager.getFormat(i)))
            if (format->getName() == description.pluginFormatName)
                return format;
    return nullptr;
}

std::shared_ptr<juce::AudioPluginInstance>
FilterGraph::createPluginInstance(const juce::PluginDescription& given)
{
    log("Creating new instance of plug-in " + given.name);

    auto description = given;
    // When the plug-in is no longer where the description says, the first known type with the same
    // format, manufacturer, category, name and instrument flag stands in for it. The file path and
    // version are not compared, so a moved or updated plug-in still matches. Without a match the
    // given description is tried as it is.
    if (!formatManager.doesPluginStillExist(given))
    {
        for (const auto& type : knownPlugins.getTypes())
        {
            if (type.pluginFormatName == given.pluginFormatName &&
                type.manufacturerName == given.manufacturerName && type.category == given.category &&
                type.name == given.name && type.isInstrument == given.isInstrument)
            {
                log("Matched plug-in " + given.createIdentifierString() + " with " +
                    type.createIdentifierString());
                description = type;
                break;
            }
        }
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    if (auto* own = findAnyThreadFormat(description))
        instance = own->createInstanceHere(description, graph->getSampleRate(), graph->getBlockSize(), error);
    else
        instance = formatManager.createPluginInstance(description, graph->getSampleRate(),
                                                      graph->getBlockSize(), error);

    if (instance == nullptr)
    {
        log("Failed to create plug-in with id " + given.createIdentifierString());
        log(error);
        // The exception leaves before addNode or createPluginFromDescription has touched the
        // graph, so the node with that id stays as it was.
        throw std::runtime_error(error.toStdString());
    }

    // Done before the instance enters the graph, so that the node is added with its final channel
    // counts.
    widenMonoMainBus(*instance, true);
    widenMonoMainBus(*instance, false);
    return std::shared_ptr<juce::AudioPluginInstance>(instance.release());
}

void FilterGraph::addNode(int nodeId, const juce::PluginDescription& description)
{
    insertInstance(nodeId, createPluginInstance(description));
}

void FilterGraph::insertInstance(int nodeId, std::shared_ptr<juce::AudioPluginInstance> instance)
{
    // An editor window must not outlive the instance it shows, and the replaced instance is
    // released with its node.
    eraseWindow(nodeId);
    if (auto* replaced = getPluginInstance(nodeId))
    {
        // The old instance stops reporting to this object before it is replaced, and nodeRemoving
        // is sent while getPluginInstance still returns it. Listeners can therefore let go of it
        // before the new one takes over the id.
        replaced->removeListener(this);
        listeners.call([&](Listener& l) { l.nodeRemoving(*this, nodeId); });
    }

    if (graph->addNode(instance, static_cast<juce::uint32>(nodeId)) == nullptr)
        throw std::runtime_error("Could not add plug-in instance.");

    // Reached only once the graph has accepted the node, so a failed insertion neither attaches
    // this object to the new instance nor announces it.
    instance->addListener(this);
    listeners.call([&](Listener& l) { l.nodeAdded(*this, nodeId); });
}

void FilterGraph::removeNode(int nodeId)
{
    eraseWindow(nodeId);

    // The listeners are called before the node goes, so they can still look it up by id. An
    // unknown id ends here with no notification.
    if (auto* instance = getPluginInstance(nodeId))
    {
        instance->removeListener(this);
        listeners.call([&](Listener& l) { l.nodeRemoving(*this, nodeId); });
        graph->removeNode(static_cast<juce::uint32>(nodeId)); // under the graph's access flag
    }
}

void FilterGraph::createPlugin(int nodeId, const juce::String& identifierString,
                               const juce::MemoryBlock& state)
{
    // The scanned plug-ins are searched first and the built-in ones second. If neither knows the
    // identifier, the throw comes before anything has changed in the graph.
    auto description = knownPlugins.getTypeForIdentifierString(identifierString);
    if (description == nullptr)
        description = InternalPluginFormat().findDescription(identifierString);
    if (description == nullptr)
        throw std::runtime_error("Plugin could not be created.");

    createPluginFromDescription(nodeId, *description, state);
}

void FilterGraph::createPluginFromDescription(int nodeId, const juce::PluginDescription& description,
                                              const juce::MemoryBlock& state)
{
    // Made first, so that a plug-in that cannot be created leaves the node as it was.
    auto instance = createPluginInstance(description);

    // A different plug-in takes the old node out completely, while the same one is replaced under
    // its id by insertInstance. Either way nodeRemoving is sent once, since after removeNode
    // insertInstance finds nothing to replace.
    if (auto* existing = getPluginInstance(nodeId))
        if (!existing->getPluginDescription().matchesIdentifierString(description.createIdentifierString()))
            removeNode(nodeId);

    insertInstance(nodeId, instance);

    // An empty block leaves the new instance at its own defaults. The state goes in after
    // insertInstance, so changes the plug-in reports while loading it already reach the listeners.
    if (state.getSize() > 0)
        instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

void FilterGraph::clear()
{
    // Unlike the windows of removed nodes, those of a cleared graph would otherwise keep showing
    // editors whose instances are about to go.
    while (!windows.empty())
        windows.erase(std::prev(windows.end()));

    // All nodes are announced while the whole graph still stands, and then removed in one step.
    // The loop runs by index, so a listener must not add or remove nodes from nodeRemoving, or
    // others would be skipped.
    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(graph->getNode(i)->getProcessor()))
        {
            instance->removeListener(this);
            const auto nodeId = static_cast<int>(graph->getNode(i)->nodeId);
            listeners.call([&](Listener& l) { l.nodeRemoving(*this, nodeId); });
        }

    graph->clear(); // under the graph's access flag
    listeners.call([&](Listener& l) { l.graphChanged(*this); });
}

// Takes the base64 text that getPluginStateText produces and applies it inside the graph's
// withNodesHeldOut for this one node. An id without a plug-in is ignored.
void FilterGraph::setNodeState(int nodeId, const juce::String& stateText)
{
    auto* instance = getPluginInstance(nodeId);
    if (instance == nullptr)
        return;
    graph->withNodesHeldOut({static_cast<juce::uint32>(nodeId)},
                            [&] { setPluginStateText(*instance, stateText); });
}

bool FilterGraph::hasNode(int nodeId) const
{
    return graph->getNodeForId(static_cast<juce::uint32>(nodeId)) != nullptr;
}

std::vector<int> FilterGraph::getNodeIds() const
{
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(graph->getNumNodes()));
    for (int i = 0; i < graph->getNumNodes(); ++i)
        ids.push_back(static_cast<int>(graph->getNode(i)->nodeId));
    return ids;
}

MivoAudioProcessorGraph::Node* FilterGraph::getNode(int nodeId) const
{
    return graph->getNodeForId(static_cast<juce::uint32>(nodeId));
}

// Null covers both an unknown id and a node whose processor is not a plug-in instance, so hasNode
// can be true where this gives null. The pointer is borrowed: look it up again after the node may
// have been replaced or removed.
juce::AudioPluginInstance* FilterGraph::getPluginInstance(int nodeId) const
{
    auto* node = graph->getNodeForId(static_cast<juce::uint32>(nodeId));
    return node != nullptr ? dynamic_cast<juce::AudioPluginInstance*>(node->getProcessor()) : nullptr;
}

// Searches the nodes by address and gives -1 for null or a processor outside the graph. Listeners
// of processorChanged can use it to get from the processor back to its node id.
int FilterGraph::getNodeIdForProcessor(const juce::AudioProcessor* processor) const
{
    if (processor == nullptr)
        return -1;
    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (graph->getNode(i)->getProcessor() == processor)
            return static_cast<int>(graph->getNode(i)->nodeId);
    return -1;
}

std::map<int, juce::String> FilterGraph::getPluginIdentifiers() const
{
    std::map<int, juce::String> identifiers;
    for (int i = 0; i < graph->getNumNodes(); ++i)
    {
        auto* node = graph->getNode(i);
        if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(node->getProcessor()))
            identifiers[static_cast<int>(node->nodeId)] =
                instance->getPluginDescription().createIdentifierString();
    }
    return identifiers;
}

int FilterGraph::getEndToEndLatency(int nodeId) const
{
    return graph->getNodeLatency(static_cast<juce::uint32>(nodeId));
}

// Returns the same figure as getEndToEndLatency, so the two cannot drift apart.
int FilterGraph::getNodeLatency(int nodeId) const noexcept
{
    return getEndToEndLatency(nodeId);
}

bool FilterGraph::setParameter(int nodeId, int parameterIndex, float value) noexcept
{
    auto* instance = getPluginInstance(nodeId);
    if (instance == nullptr)
        return false;

    const auto& parameters = instance->getParameters();
    // With 8 parameters, indices 0 to 7 pass, while -1 and 8 return false. The value is clamped
    // rather than refused: 1.3 is set as 1.0.
    if (!juce::isPositiveAndBelow(parameterIndex, parameters.size()))
        return false;

    Vst2Effect::setValue(*instance, *parameters.getUnchecked(parameterIndex), parameterIndex,
                         juce::jlimit(0.0f, 1.0f, value));
    return true;
}

//==============================================================================
void FilterGraph::addConnections(int srcNode, int srcChannel, int dstNode, int dstChannel, int count)
{
    // Source and destination channels advance together: from channel 0 to channel 2 with a count
    // of 2 connects 0 to 2 and 1 to 3. Existing connections are skipped, so calling again adds no
    // duplicates. Listeners are not told here; rebuild() sends graphChanged.
    for (int i = 0; i < count; ++i)
    {
        const auto source = static_cast<juce::uint32>(srcNode);
        const auto dest = static_cast<juce::uint32>(dstNode);
        if (graph->getConnectionBetween(source, srcChannel + i, dest, dstChannel + i) == nullptr)
            graph->addConnection(source, srcChannel + i, dest, dstChannel + i);
    }
}

void FilterGraph::removeConnections(int srcNode, int srcChannel, int dstNode, int dstChannel, int count)
{
    for (int i = 0; i < count; ++i)
        graph->removeConnection(static_cast<juce::uint32>(srcNode), srcChannel + i,
                                static_cast<juce::uint32>(dstNode), dstChannel + i);
}

bool FilterGraph::isConnected(int srcNode, int srcChannel, int dstNode, int dstChannel) const
{
    return graph->getConnectionBetween(static_cast<juce::uint32>(srcNode), srcChannel,
                                       static_cast<juce::uint32>(dstNode), dstChannel) != nullptr;
}

// Copies the connections into plain values, so the result stays usable when the graph changes
// afterwards.
std::vector<FilterGraph::Connection> FilterGraph::getConnections() const
{
    std::vector<Connection> result;
    result.reserve(static_cast<size_t>(graph->getNumConnections()));
    for (int i = 0; i < graph->getNumConnections(); ++i)
    {
        const auto* c = graph->getConnection(i);
        result.emplace_back(c->sourceNodeId, c->sourceChannelIndex, c->destNodeId, c->destChannelIndex);
    }
    return result;
}

//==============================================================================
void FilterGraph::showEditor(int nodeId, juce::Component* keyTarget, bool dpiAware)
{
    // An existing window is brought to the front again with the focus instead of a second one
    // being made. A missing node or a plug-in without an editor ends quietly.
    if (auto* node = graph->getNodeForId(static_cast<juce::uint32>(nodeId)))
        if (auto* window = getOrCreateWindow(node, keyTarget, false, dpiAware))
            window->toFront(true);
}

PluginWindow* FilterGraph::getOrCreateWindow(MivoAudioProcessorGraph::Node* node, juce::Component* keyTarget,
                                             bool generic, bool /*dpiAware*/)
{
    if (node == nullptr)
        return nullptr;

    const auto nodeId = static_cast<int>(node->nodeId);
    auto found = windows.find(nodeId);
    // The map holds one window per node id, and it is reused only when it is of the kind asked
    // for.
    if (found != windows.end() && found->second->isGeneric() == generic)
        return found->second.get();

    // No generic editor is offered; asked before the editor is made so that none is left unowned.
    if (generic)
        return nullptr;

    auto* processor = node->getProcessor();
    // JUCE returns the processor's active editor if it has one and otherwise creates one; null
    // means that the plug-in offers none.
    auto* editor = processor->createEditorIfNeeded();
    if (editor == nullptr)
        return nullptr;

    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(processor))
        editor->setName(instance->getName());

    auto window = std::make_shared<PluginWindow>(editor, *node, generic, this, keyTarget);
    return windows.emplace(nodeId, std::move(window)).first->second.get();
}

void FilterGraph::closeWindow(PluginWindow& window)
{
    // The map's hold on the window is released in this call, which can destroy it, so the caller
    // must not use the window afterwards.
    eraseWindow(window.getNodeId());
}

void FilterGraph::closeAllWindows()
{
    // Editors close synchronously here. No message loop is run to let them finish: its callers
    // are destructors, and a nested loop there would deliver messages to half-destroyed owners.
    while (!windows.empty())
        windows.erase(std::prev(windows.end()));
}

void FilterGraph::eraseWindow(int nodeId)
{
    auto found = windows.find(nodeId);
    if (found == windows.end())
        return;

    // Out of the map first, so that the window's own close path finds nothing left to erase.
    auto window = std::move(found->second);
    windows.erase(found);
    window.reset();
}

//==============================================================================
void FilterGraph::addListener(Listener* listener)
{
    listeners.add(listener);
}

void FilterGraph::removeListener(Listener* listener)
{
    listeners.removeFirst(listener);
}

// Passes on that something changed, but not what: the details are dropped, so listeners have to
// read the processor again. JUCE may call this on whichever thread the plug-in reports from.
void FilterGraph::audioProcessorChanged(juce::AudioProcessor* processor, const ChangeDetails&)
{
    listeners.call([&](Listener& l) { l.processorChanged(*this, processor); });
}

void FilterGraph::log(const juce::String& text) const
{
    if (instanceLog != nullptr)
        instanceLog->log(text);
}

//==============================================================================
AudioPluginInstanceAccessor::AudioPluginInstanceAccessor(FilterGraph& g, int id) : graph(g), nodeId(id) {}

juce::AudioProcessor* AudioPluginInstanceAccessor::get() const
{
    // The id is resolved at each call, so the accessor follows a plug-in replaced under the same
    // id. When the node has no plug-in it throws instead of returning null. The graph is held by
    // reference and must outlive the accessor.
    if (auto* instance = graph.getPluginInstance(nodeId))
        return instance;
    throw std::bad_cast();
}

std::shared_ptr<Accessor<juce::AudioProcessor>> makeAudioPluginInstanceAccessor(FilterGraph& graph,
                                                                                int nodeId)
{
    return std::make_shared<AudioPluginInstanceAccessor>(graph, nodeId);
}

juce::String getPluginStateText(juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    // No state becomes an empty string, since JUCE's encoding would still write a byte count for
    // an empty block.
    return block.getSize() == 0 ? juce::String() : block.toBase64Encoding();
}

void setPluginStateText(juce::AudioProcessor& processor, const juce::String& text)
{
    juce::MemoryBlock block;
    // JUCE's format begins with the byte count and a dot, so plain base64 from another encoder is
    // not accepted here.
    block.fromBase64Encoding(text);
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

bool hasPluginFormat(juce::AudioPluginFormatManager& formatManager, const juce::String& name)
{
    for (auto* format : formatManager.getFormats())
        if (format->getName() == name)
            return true;
    return false;
}

bool isPluginDpiAwarenessSupported()
{
    // In line with getOrCreateWindow, which ignores its dpiAware argument.
    return false;
}
