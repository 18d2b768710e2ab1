/*
 * Holds one mixer track's part of the filter graph: eight fixed nodes, a chain of plug-ins and a
 * list of sends. Routing setters store a value and then notify listeners or ask the mixer to
 * rewire; they make no edges, because getConnections derives the whole wanted set from the current
 * fields. Loading goes through parse, which checks the element, and then apply, which replaces the
 * contents, so a refused element leaves the track untouched. MIDI from the sink registry enters
 * through a shared bus sink, which must be detached before its node leaves the graph.
 */
#include "hosting/mixer/Track.h"

#include "foundation/files/XmlHelpers.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/TrackSinks.h"
#include "hosting/mixer/XmlReading.h"
#include "hosting/mixer/nodes/DeviceMidiInputNode.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "hosting/mixer/nodes/PannerNode.h"
#include "hosting/mixer/nodes/TrackMidiInputNode.h"
#include "hosting/mixer/nodes/TrackOutputNode.h"
#include "mappings/base/SinkProviders.h"
#include "timing/midi/MidiAppender.h"
#include "timing/midi/MidiSinkRegistry.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <climits>
#include <map>
#include <stdexcept>
#include <thread>

namespace mixer
{

namespace
{

// The channel number that marks an edge as MIDI; getConnections puts it on both ends.
constexpr int midi = nodeids::midiChannel;

// Reads the kind first and then only the field which that kind uses, so a leftover device name
// beside a graph node kind is ignored. An empty optional means that the kind or node id was
// refused, and parse then rejects the whole track.
std::optional<MidiEndpoint> readEndpoint(const juce::XmlElement& element, juce::StringRef kindTag,
                                         juce::StringRef nodeTag, juce::StringRef deviceTag, int defaultKind)
{
    const auto kind =
        readBoundedInt(element, kindTag, defaultKind, MidiEndpoint::None, MidiEndpoint::lastKind);
    if (!kind)
        return std::nullopt;

    MidiEndpoint endpoint;
    endpoint.kind = *kind;

    if (endpoint.kind == MidiEndpoint::GraphNode)
    {
        const auto node = readBoundedInt(element, nodeTag, 0, 0, INT_MAX);
        if (!node)
            return std::nullopt;
        endpoint.nodeId = *node;
    }
    else if (endpoint.kind == MidiEndpoint::Device)
    {
        endpoint.deviceName = xml::getChildText(element, deviceTag, {});
    }

    return endpoint;
}

// The mirror of readEndpoint: the tags passed here must match those that parse passes, or the
// endpoint is lost on the next load.
void saveEndpoint(juce::XmlElement& element, const MidiEndpoint& endpoint, juce::StringRef kindTag,
                  juce::StringRef nodeTag, juce::StringRef deviceTag)
{
    xml::addChildText(element, kindTag, endpoint.kind);
    if (endpoint.kind == MidiEndpoint::GraphNode)
        xml::addChildText(element, nodeTag, endpoint.nodeId);
    else if (endpoint.kind == MidiEndpoint::Device)
        xml::addChildText(element, deviceTag, endpoint.deviceName);
}

// Shared by parse, which uses it to check, and loadSend, which uses it to build, so both accept
// exactly the same sends.
std::optional<Track::Send> readSend(const juce::XmlElement& element)
{
    const auto id = readBoundedInt(element, "Id", 0, nodeids::firstTrackOwned, INT_MAX);
    const auto mode =
        readBoundedInt(element, "Mode", Track::Send::preFader, Track::Send::preFader, Track::Send::postFader);
    const auto destination = readBoundedInt(element, "Destination", 0, 0, INT_MAX);
    if (!id || !mode || !destination)
        return std::nullopt;

    Track::Send send;
    send.nodeId = *id;
    send.mode = *mode;
    send.destination = *destination;
    return send;
}

// Gives null both when the graph has no instance under the id and when the instance is of another
// type, which is why callers test the result before using it.
template <typename Node>
Node* nodeAt(FilterGraph& graph, int nodeId)
{
    return dynamic_cast<Node*>(graph.getPluginInstance(nodeId));
}

} // namespace

Track::BusSink::BusSink(const juce::String& n, nodes::TrackMidiInputNode* target)
    : MidiSink(nodes::TrackMidiInputNode::reservedBytes), name(n), node(target)
{
}

void Track::BusSink::send(const juce::MidiBuffer& events, double, int)
{
    if (events.isEmpty())
        return;

    // Counting in must come before the load. With sequentially consistent order on both sides,
    // either this delivery sees the null stored by detach, or detach sees the raised count and
    // waits. Weaker ordering could let both miss each other, and the node would be written to
    // after its removal.
    deliveries.fetch_add(1, std::memory_order_seq_cst);
    if (auto* target = node.load(std::memory_order_seq_cst))
        MidiAppender(target->getPending()).addEvents(events, 0, -1, 0);
    // Counted out only after the last use of the node; any earlier and detach could return while
    // events are still being appended.
    deliveries.fetch_sub(1, std::memory_order_seq_cst);
}

void Track::BusSink::detach() noexcept
{
    // The null goes in before the wait, so deliveries that start from here on find no node and the
    // wait is left with those already under way.
    node.store(nullptr, std::memory_order_seq_cst);

    // A delivery counts itself in before it loads the pointer, so once the count is zero no delivery
    // still holds the node. A delivery is one block's events long.
    while (deliveries.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

Track::Track(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
             const FixedNodeIds& nodes, Mixer& mixer)
    : mixer(mixer), graph(mixer.getFilterGraph()), name(name), colour(colour), id(id), nodes(nodes),
      audioOutNode(nodeids::master)
{
    // A constructor that throws gets no destructor call, so nodes placed before the failure would
    // stay in the graph. removeFixedNodes copes with a half-built track because it tests the
    // nodes, the sink and the provider before using them.
    try
    {
        placeFixedNodes();
    }
    catch (...)
    {
        removeFixedNodes();
        throw;
    }

    propertiesSettings.addDefaultOpenGroup("General");
    propertiesSettings.addDefaultOpenGroup("Advanced");
}

// The description is dereferenced without a test, so type must be one that MixerFormats describes.
void Track::addNode(int nodeId, int type)
{
    graph.addNode(nodeId, *nodes::MixerFormats::getDescription(static_cast<nodes::MixerNodeType>(type)));
}

// Builds the fixed part in dependency order. An exception part way through is left to the
// constructor, which undoes what exists so far.
void Track::placeFixedNodes()
{
    addNode(nodes.midiIn, nodes::TrackMidiInput);
    // The sink takes the node's address, so the MIDI input node has to be in the graph first. The
    // sink is shared with the registry, while the node belongs to the graph; their lifetimes
    // differ, hence detach.
    busSink = std::make_shared<BusSink>(name, nodeAt<nodes::TrackMidiInputNode>(graph, nodes.midiIn));

    sinkProvider = std::make_unique<TrackSinkProviderImpl>(*this, mixer);
    // The provider also serves as a track listener. removeFixedNodes repeats this cast to take it
    // off the list before destroying it.
    listeners.add(dynamic_cast<Listener*>(sinkProvider.get()));

    mixer.getMidiSinkRegistry().add(getIdString(), busSink);

    addNode(nodes.audioIn, nodes::TrackInput);
    addNode(nodes.deviceMidiIn, nodes::DeviceMidiInput);
    if (auto* device = nodeAt<nodes::DeviceMidiInputNode>(graph, nodes.deviceMidiIn))
        device->setSourceRegistry(&mixer.getMidiSourceRegistry());
    addNode(nodes.panner, nodes::Panner);
    addNode(nodes.volume, nodes::Volume);
    addNode(nodes.muteSolo, nodes::MuteSolo);
    if (auto* muteSolo = nodeAt<nodes::MuteSoloNode>(graph, nodes.muteSolo))
        muteSolo->setGroup(&mixer.getMuteSoloGroup());
    addNode(nodes.meter, nodes::DigitalLevelMeter);
    addNode(nodes.audioOut, nodes::TrackOutput);
    if (auto* output = nodeAt<nodes::TrackOutputNode>(graph, nodes.audioOut))
        output->setRecordingTarget(mixer.getPool(), mixer.getJobs(), mixer.getActionHandler(),
                                   &mixer.getMidiSinkRegistry(), *this);

    if (auto* muteSolo = getMuteSoloNode())
        mixer.getMuteSoloGroup().add(muteSolo);
}

// Undoes placeFixedNodes, whether it finished or not. Outside holders of node pointers are told
// first and the nodes leave the graph afterwards, so the order of the blocks matters.
void Track::removeFixedNodes()
{
    if (auto* muteSolo = nodeAt<nodes::MuteSoloNode>(graph, nodes.muteSolo))
    {
        // The node leaves the group while it still exists, and then drops its own pointer to the
        // group.
        mixer.getMuteSoloGroup().remove(muteSolo);
        muteSolo->setGroup(nullptr);
    }

    // The registry waits for a flush under way, then the sink lets go of the bus node: no delivery
    // meets the node once it has left the graph.
    if (busSink != nullptr)
    {
        mixer.getMidiSinkRegistry().remove(busSink.get());
        busSink->detach();
    }

    // The output node may outlive the track in a render sequence still running.
    if (auto* output = nodeAt<nodes::TrackOutputNode>(graph, nodes.audioOut))
        output->detachTrack();

    for (int nodeId : {nodes.audioOut, nodes.panner, nodes.volume, nodes.muteSolo, nodes.meter, nodes.midiIn,
                       nodes.audioIn, nodes.deviceMidiIn})
        graph.removeNode(nodeId);

    // Off the list before the reset; otherwise the next notification would call a destroyed
    // listener.
    if (sinkProvider != nullptr)
        listeners.remove(dynamic_cast<Listener*>(sinkProvider.get()));
    sinkProvider.reset();
}

// Tears down directly instead of through clear, so listeners hear no pluginsChanged for a track
// that is going away.
Track::~Track()
{
    removeFixedNodes();

    for (auto& send : sends)
        graph.removeNode(send.nodeId);
    sends.clear();
    busSink.reset();
    plugins.clear();
}

std::optional<boost::uuids::uuid> Track::parseId(const juce::String& text)
{
    // The Boost generator reports malformed text by throwing std::runtime_error; callers get an
    // empty optional instead.
    try
    {
        return boost::uuids::string_generator()(text.toStdString());
    }
    catch (const std::runtime_error&)
    {
        return std::nullopt;
    }
}

juce::String Track::getIdString() const
{
    return boost::uuids::to_string(id);
}

void Track::setName(const juce::String& newName)
{
    if (newName == name)
        return;
    name = newName;

    // The bus sink keeps its own copy of the name and has its own observers, so it is renamed and
    // broadcasts separately from the track's listeners.
    if (busSink != nullptr && busSink->getName() != name)
    {
        busSink->setName(name);
        busSink->broadcast();
    }
    notify(&Listener::trackChanged);
}

void Track::setColour(juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    notify(&Listener::trackChanged);
}

// The value is kept in the track as well as in the panner node, because save writes the track's
// copy.
void Track::setPanLaw(int newPanLaw)
{
    if (newPanLaw == panLaw)
        return;
    panLaw = newPanLaw;
    if (auto* panner = nodeAt<nodes::PannerNode>(graph, nodes.panner))
        panner->setPanLaw(panLaw);
    notify(&Listener::trackChanged);
}

// True for fixed nodes, plug-ins and sends alike. A new fixed node has to be added here, in
// getOwnedNodeIds and in removeFixedNodes, or the track would fail to recognise, report or remove
// it.
bool Track::containsNode(int nodeId) const
{
    const auto ids = {nodes.audioIn,  nodes.midiIn, nodes.panner,   nodes.volume,
                      nodes.muteSolo, nodes.meter,  nodes.audioOut, nodes.deviceMidiIn};
    if (std::find(ids.begin(), ids.end(), nodeId) != ids.end())
        return true;

    return findPlugin(nodeId) != nullptr || findSend(nodeId) != nullptr;
}

std::vector<int> Track::getOwnedNodeIds() const
{
    std::vector<int> ids{nodes.audioIn,  nodes.midiIn, nodes.panner,   nodes.volume,
                         nodes.muteSolo, nodes.meter,  nodes.audioOut, nodes.deviceMidiIn};
    for (auto& plugin : plugins)
        ids.push_back(plugin->getNodeId());
    for (auto& send : sends)
        ids.push_back(send.nodeId);
    return ids;
}

juce::AudioProcessor* Track::getNodeProcessor(int nodeId) const
{
    return graph.getPluginInstance(nodeId);
}

// Restores the four states that save writes as PannerState, VolumeState, MuteSoloState and
// MeterState. load does not read them, so a caller restoring a track has to pass them in here.
void Track::setNodeStates(const NodeStates& states)
{
    graph.setNodeState(nodes.panner, states.panner);
    graph.setNodeState(nodes.volume, states.volume);
    graph.setNodeState(nodes.muteSolo, states.muteSolo);
    graph.setNodeState(nodes.meter, states.meter);
}

void Track::setAudioInputNode(int nodeId)
{
    if (nodeId == audioInNode)
        return;
    audioInNode = nodeId;
    notifyRoutingChanged();
}

void Track::setAudioInputChannel(int channel)
{
    if (channel == audioInChannel)
        return;
    audioInChannel = channel;
    notifyRoutingChanged();
}

void Track::setAudioOutputNode(int nodeId)
{
    if (nodeId == audioOutNode)
        return;
    audioOutNode = nodeId;
    notifyRoutingChanged();
}

void Track::setAudioOutputChannel(int channel)
{
    if (channel == audioOutChannel)
        return;
    audioOutChannel = channel;
    notifyRoutingChanged();
}

// Has no test for an unchanged value, so listeners are told on every call; apply relies on this to
// announce the audio routing that it stores directly. The device node gets the endpoint whatever
// its kind, so that it also learns when a device is no longer the source.
void Track::setMidiIn(const MidiEndpoint& endpoint)
{
    midiIn = endpoint;
    if (auto* device = nodeAt<nodes::DeviceMidiInputNode>(graph, nodes.deviceMidiIn))
        device->setInput(endpoint);
    notifyRoutingChanged();
}

void Track::setMidiOut(const MidiEndpoint& endpoint)
{
    midiOut = endpoint;
    if (auto* output = nodeAt<nodes::TrackOutputNode>(graph, nodes.audioOut))
        output->setOutput(endpoint);
    notifyRoutingChanged();
}

void Track::setMidiCapture(bool shouldCapture)
{
    // The exchange stores the new value and gives the old one in a single atomic step, so of two
    // callers setting the same value only one goes on to notify.
    if (midiCapture.exchange(shouldCapture) == shouldCapture)
        return;
    if (auto* output = nodeAt<nodes::TrackOutputNode>(graph, nodes.audioOut))
        output->setMidiCapture(shouldCapture);
    notifyRoutingChanged();
}

// The pointer stays owned by the chain and is good only until the plug-in is removed or taken. Ids
// of sends and fixed nodes give null.
PluginConfig* Track::findPlugin(int nodeId) const
{
    for (auto& plugin : plugins)
        if (plugin->getNodeId() == nodeId)
            return plugin.get();
    return nullptr;
}

// Takes ownership. An index below zero or at or past the end appends, so with three plug-ins -1, 3
// and 9 all mean last. Neither listeners nor the mixer's rewiring are called from here; that is up
// to the caller.
void Track::insertPlugin(int index, std::unique_ptr<PluginConfig> config)
{
    // Registered before the move, since config is null afterwards.
    mixer.getSinkProviders().add(config->getSinkProvider());
    if (index < 0 || index >= getNumPlugins())
        plugins.push_back(std::move(config));
    else
        plugins.insert(plugins.begin() + index, std::move(config));
}

bool Track::insertPlugin(int index, const juce::XmlElement& element)
{
    // Checked before the config is built, so an element without a usable node id changes nothing.
    if (!PluginConfig::readNodeId(element))
        return false;
    insertPlugin(index, std::make_unique<PluginConfig>(element, mixer));
    return true;
}

void Track::insertPlugin(int index, int nodeId, const juce::PluginDescription& description)
{
    insertPlugin(index, std::make_unique<PluginConfig>(nodeId, description, mixer));
}

void Track::removePlugin(int nodeId)
{
    auto found = std::find_if(plugins.begin(), plugins.end(),
                              [nodeId](const auto& plugin) { return plugin->getNodeId() == nodeId; });
    if (found == plugins.end())
        return;

    // Listeners are called while the plug-in is still in the chain, so they can look it up by its
    // id one last time.
    notifyAll([this, nodeId](Listener& l) { l.pluginsChanged(this, nodeId); });

    // Found again: a listener may have changed the chain.
    found = std::find_if(plugins.begin(), plugins.end(),
                         [nodeId](const auto& plugin) { return plugin->getNodeId() == nodeId; });
    if (found == plugins.end())
        return;

    mixer.getSinkProviders().remove((*found)->getSinkProvider());
    // Held in a local until the function ends, so the config is destroyed only after the chain no
    // longer contains it.
    auto removed = std::move(*found);
    plugins.erase(found);
}

// Hands the config over alive, for example to be put into another track with insertPlugin, which
// registers its sink provider again. Unlike removePlugin it calls no listener. Null when the id is
// not in this chain.
std::unique_ptr<PluginConfig> Track::takePlugin(int nodeId)
{
    auto found = std::find_if(plugins.begin(), plugins.end(),
                              [nodeId](const auto& plugin) { return plugin->getNodeId() == nodeId; });
    if (found == plugins.end())
        return nullptr;

    auto taken = std::move(*found);
    plugins.erase(found);
    mixer.getSinkProviders().remove(taken->getSinkProvider());
    return taken;
}

std::list<int> Track::getPluginOrder() const
{
    std::list<int> order;
    for (auto& plugin : plugins)
        order.push_back(plugin->getNodeId());
    return order;
}

// Sorts the chain by each id's place in the given order. Ids that the order leaves out count as
// place 0, and the stable sort keeps ties as they were: a chain of 5, 6, 7 with the order {7, 5}
// gives places 1, 0, 0 and becomes 6, 7, 5.
void Track::orderPlugins(const std::list<int>& order)
{
    std::map<int, int> positions;
    int position = 0;
    // emplace keeps the first entry, so an id listed twice takes its earlier place.
    for (int nodeId : order)
        positions.emplace(nodeId, position++);

    const auto positionOf = [&positions](const std::unique_ptr<PluginConfig>& plugin)
    {
        auto found = positions.find(plugin->getNodeId());
        return found != positions.end() ? found->second : 0;
    };
    std::stable_sort(plugins.begin(), plugins.end(),
                     [&](const auto& a, const auto& b) { return positionOf(a) < positionOf(b); });
}

// A bypassed plug-in is left out of the audio path by getConnections, so the flag takes effect in
// the graph only after the rewire. An unchanged value returns early and spares it.
void Track::setPluginBypass(int nodeId, bool value)
{
    auto* plugin = findPlugin(nodeId);
    if (plugin == nullptr || plugin->isBypassed() == value)
        return;
    plugin->setBypass(value);
    mixer.triggerRewire();
}

// The flag decides whether getConnections joins the track's MIDI input to this plug-in, hence the
// rewire.
void Track::setPluginAcceptsMidiFromTrackPort(int nodeId, bool value)
{
    auto* plugin = findPlugin(nodeId);
    if (plugin == nullptr || plugin->getAcceptsMidi() == value)
        return;
    plugin->setAcceptsMidi(value);
    mixer.triggerRewire();
}

// The flag decides whether getConnections joins the nearest earlier MIDI producer in the chain to
// this plug-in.
void Track::setPluginAcceptsMidiFromPrecedingPlugin(int nodeId, bool value)
{
    auto* plugin = findPlugin(nodeId);
    if (plugin == nullptr || plugin->getAcceptsMidiFromPlugin() == value)
        return;
    plugin->setAcceptsMidiFromPlugin(value);
    mixer.triggerRewire();
}

// Tries every missing plug-in, even after one has succeeded. It does not rewire, so the caller
// should do so on true: getConnections skipped these plug-ins while they had no instance.
bool Track::retryMissingPlugins()
{
    bool made = false;
    for (auto& plugin : plugins)
        if (plugin->isMissing() && plugin->instantiate())
            made = true;
    return made;
}

// Points into the list of sends, so do not keep the result across a call that adds or removes one.
Track::Send* Track::findSend(int sendNodeId)
{
    for (auto& send : sends)
        if (send.nodeId == sendNodeId)
            return &send;
    return nullptr;
}

const Track::Send* Track::findSend(int sendNodeId) const
{
    for (auto& send : sends)
        if (send.nodeId == sendNodeId)
            return &send;
    return nullptr;
}

// A send is a volume node of its own. It starts after the fader with destination 0, which
// getConnections treats as unconnected, so it is silent until setSendDestination is called.
void Track::addSend(int sendNodeId)
{
    addNode(sendNodeId, nodes::Volume);
    sends.push_back({sendNodeId, Send::postFader, 0});
    notifyAll([this, sendNodeId](Listener& l) { l.sendAdded(this, sendNodeId); });
    mixer.triggerRewire();
}

bool Track::loadSend(const juce::XmlElement& element)
{
    const auto send = readSend(element);
    if (!send)
        return false;

    addNode(send->nodeId, nodes::Volume);
    // The state can be set only once the node is in the graph, so this follows addNode.
    graph.setNodeState(send->nodeId, xml::getChildText(element, "State", {}));
    sends.push_back(*send);
    notifyAll([this, nodeId = send->nodeId](Listener& l) { l.sendAdded(this, nodeId); });
    mixer.triggerRewire();
    return true;
}

void Track::saveSend(int sendNodeId, juce::XmlElement& element) const
{
    const auto* send = findSend(sendNodeId);
    if (send == nullptr)
        return;

    // These tags are the ones that readSend and loadSend look for; keep them in step.
    xml::addChildText(element, "Id", send->nodeId);
    xml::addChildText(element, "Mode", send->mode);
    xml::addChildText(element, "Destination", send->destination);
    auto* processor = graph.getPluginInstance(send->nodeId);
    xml::addChildText(element, "State",
                      processor != nullptr ? getPluginStateText(*processor) : juce::String());
}

void Track::removeSend(int sendNodeId)
{
    auto found = std::find_if(sends.begin(), sends.end(),
                              [sendNodeId](const Send& send) { return send.nodeId == sendNodeId; });
    if (found == sends.end())
        return;

    // The node and the entry go first and listeners are told afterwards, so a listener asking for
    // this send finds nothing. removePlugin works the other way round.
    graph.removeNode(sendNodeId);
    sends.erase(found);
    notifyAll([this, sendNodeId](Listener& l) { l.sendRemoved(this, sendNodeId); });
    mixer.triggerRewire();
}

// An unknown id gives 0, the same answer as a send that has no destination yet.
int Track::getSendDestination(int sendNodeId) const
{
    const auto* send = findSend(sendNodeId);
    return send != nullptr ? send->destination : 0;
}

int Track::getSendMode(int sendNodeId) const
{
    const auto* send = findSend(sendNodeId);
    return send != nullptr ? send->mode : 0;
}

void Track::setSendDestination(int sendNodeId, int destination)
{
    auto* send = findSend(sendNodeId);
    if (send == nullptr)
        return;
    send->destination = destination;
    notifyAll([=](Listener& l) { l.sendDestinationChanged(this, sendNodeId, destination); });
    mixer.triggerRewire();
}

void Track::setSendMode(int sendNodeId, int mode)
{
    auto* send = findSend(sendNodeId);
    if (send == nullptr)
        return;
    send->mode = mode;
    notifyAll([=](Listener& l) { l.sendModeChanged(this, sendNodeId, mode); });
    mixer.triggerRewire();
}

// Turns the chosen MIDI source into a graph node id. The result 0 stands for no source, and
// getConnections tests for it before making an edge.
int Track::getMidiInputNode() const
{
    switch (midiIn.kind)
    {
    case MidiEndpoint::Patch:
        return nodes.midiIn;
    case MidiEndpoint::Device:
        return nodes.deviceMidiIn;
    case MidiEndpoint::GraphNode:
        return midiIn.nodeId;
    default:
        return 0;
    }
}

// Works out every edge this track wants and changes nothing itself. The result is a set, so an
// edge asked for twice, such as when the chosen MIDI input is the graph's own input node, appears
// once.
std::set<FilterGraph::Connection> Track::getConnections() const
{
    std::set<FilterGraph::Connection> wanted;
    const auto connect = [&wanted](int src, int srcChannel, int dst, int dstChannel) {
        wanted.emplace(static_cast<std::uint32_t>(src), srcChannel, static_cast<std::uint32_t>(dst),
                       dstChannel);
    };

    if (audioInNode != 0)
    {
        // Audio is routed in stereo pairs: the stored channel is the first and its neighbour the
        // second, so 2 means channels 2 and 3.
        connect(audioInNode, audioInChannel, nodes.audioIn, 0);
        connect(audioInNode, audioInChannel + 1, nodes.audioIn, 1);
    }

    const int midiInput = getMidiInputNode();
    // source is the node whose audio goes to the next stage, and lastMidi the latest MIDI
    // producer, 0 while there is none. Take a MIDI effect 20 without outputs followed by a stereo
    // instrument 21: 20 leaves source at the audio input and sets lastMidi to 20; 21 then receives
    // MIDI from 20, if its flag allows, and audio from the input, and becomes the source for the
    // panner.
    int source = nodes.audioIn;
    int lastMidi = 0;
    for (auto& plugin : plugins)
    {
        auto* instance = plugin->getInstance();
        const int node = plugin->getNodeId();
        // A plug-in that is missing or not in the graph is stepped over, so the audio runs from
        // its predecessor straight to its successor.
        if (instance == nullptr || !graph.hasNode(node))
            continue;

        if (instance->acceptsMidi())
        {
            connect(nodeids::graphMidiInput, midi, node, midi);
            if (plugin->getAcceptsMidi() && midiInput > 0)
                connect(midiInput, midi, node, midi);
            if (lastMidi != 0 && plugin->getAcceptsMidiFromPlugin())
                connect(lastMidi, midi, node, midi);
        }

        // The MIDI inputs above are kept even under bypass. The audio skips the plug-in, and
        // neither source nor lastMidi moves to it, so later plug-ins hear what came before it.
        if (plugin->isBypassed())
            continue;

        const int outputs = instance->getTotalNumOutputChannels();
        if (source > 0 && outputs > 0)
        {
            connect(source, 0, node, 0);
            if (outputs >= 2)
                connect(source, 1, node, 1);
        }
        // A plug-in without audio outputs must not become the source, or the chain after it would
        // fall silent.
        if (outputs > 0)
            source = node;
        if (instance->producesMidi())
            lastMidi = node;
    }

    if (source > 0)
    {
        connect(source, 0, nodes.panner, 0);
        connect(source, 1, nodes.panner, 1);
    }

    // The output node gets the last producer's MIDI, or the track's own input when no active
    // plug-in makes any, so it has MIDI to pass on in both cases.
    if (lastMidi != 0)
        connect(lastMidi, midi, nodes.audioOut, midi);
    else if (midiInput > 0)
        connect(midiInput, midi, nodes.audioOut, midi);

    for (int channel : {0, 1})
    {
        connect(nodes.panner, channel, nodes.volume, channel);
        // The meter branches off after the volume node, beside the mute node rather than behind
        // it, so it follows the fader but still moves on a muted track.
        connect(nodes.volume, channel, nodes.meter, channel);
        connect(nodes.volume, channel, nodes.muteSolo, channel);
        connect(nodes.muteSolo, channel, nodes.audioOut, channel);
    }

    if (audioOutNode > 0)
    {
        connect(nodes.audioOut, 0, audioOutNode, audioOutChannel);
        connect(nodes.audioOut, 1, audioOutNode, audioOutChannel + 1);
    }

    // These two kinds need an edge in the graph. A device output gets none here; the output node
    // learns its endpoint from setMidiOut.
    if (midiOut.kind == MidiEndpoint::GraphNode)
        connect(nodes.audioOut, midi, midiOut.nodeId, midi);
    else if (midiOut.kind == MidiEndpoint::GraphMidiOutput)
        connect(nodes.audioOut, midi, nodeids::graphMidiOutput, midi);

    for (auto& send : sends)
    {
        if (send.destination == 0)
            continue;
        // Before the fader, the signal is tapped at the panner, so volume and mute do not affect
        // the send. Otherwise it is tapped behind the mute node and follows both.
        const int tap = send.mode != Send::preFader ? nodes.muteSolo : nodes.panner;
        for (int channel : {0, 1})
        {
            connect(tap, channel, send.nodeId, channel);
            connect(send.nodeId, channel, send.destination, channel);
        }
    }

    return wanted;
}

// Listeners hear about each plug-in while the chain is still whole, and the chain is emptied in
// one go afterwards. Sends go without a sendRemoved call, and no rewire is triggered.
void Track::clear()
{
    for (auto& plugin : plugins)
    {
        const int nodeId = plugin->getNodeId();
        notifyAll([this, nodeId](Listener& l) { l.pluginsChanged(this, nodeId); });
        mixer.getSinkProviders().remove(plugin->getSinkProvider());
    }
    plugins.clear();

    for (auto& send : sends)
        graph.removeNode(send.nodeId);
    sends.clear();
}

// Checks the element without touching the track, and gives either complete contents or nothing.
// The contents point at child elements instead of copying them, so the element must stay alive and
// unchanged until apply is done.
std::optional<Track::Contents> Track::parse(const juce::XmlElement& element)
{
    // Limits come first, so an element with too many plug-ins or sends is refused before any of
    // them is read.
    if (countChildrenUpTo(element, "Node", maxPlugins) > maxPlugins ||
        countChildrenUpTo(element, "Send", maxSends) > maxSends)
        return std::nullopt;

    const auto newPanLaw = readBoundedInt(element, "PanLaw", defaultPanLaw, 0, lastPanLaw);
    const auto newAudioInNode = readBoundedInt(element, "AudioInNodeId", 0, 0, INT_MAX);
    // The bound applies to the first channel of the pair, since getConnections also uses the one
    // after it.
    const auto newAudioInChannel =
        readBoundedInt(element, "AudioInChannelId", 0, 0, nodeids::lastFirstAudioChannel);
    const auto newAudioOutNode = readBoundedInt(element, "AudioOutNodeId", 0, 0, INT_MAX);
    const auto newAudioOutChannel =
        readBoundedInt(element, "AudioOutChannelId", 0, 0, nodeids::lastFirstAudioChannel);
    auto newMidiIn =
        readEndpoint(element, "MidiIn", "MidiInNodeId", "MidiInDeviceId", MidiEndpoint::GraphNode);
    const auto newMidiOut =
        readEndpoint(element, "MidiOut", "MidiOutNodeId", "MidiOutDeviceId", MidiEndpoint::None);

    if (!newPanLaw || !newAudioInNode || !newAudioInChannel || !newAudioOutNode || !newAudioOutChannel ||
        !newMidiIn || !newMidiOut)
        return std::nullopt;

    // An element that has neither tag reads as a graph node with id 0, which names no node, and so
    // becomes Patch, the track's own MIDI input.
    if (newMidiIn->kind == MidiEndpoint::GraphNode && newMidiIn->nodeId == 0)
        newMidiIn->kind = MidiEndpoint::Patch;

    Contents contents;
    contents.panLaw = *newPanLaw;
    contents.width = xml::getChildInt(element, "Width", defaultWidth);
    // Null when the element has no such child; apply then leaves the open groups as they are.
    contents.openGroups = element.getChildByName("OpenPropertyGroups");
    contents.audioInNode = *newAudioInNode;
    contents.audioInChannel = *newAudioInChannel;
    contents.audioOutNode = *newAudioOutNode;
    contents.audioOutChannel = *newAudioOutChannel;
    contents.midiIn = *newMidiIn;
    contents.midiOut = *newMidiOut;

    for (auto* child : element.getChildWithTagNameIterator("Node"))
    {
        const auto nodeId = PluginConfig::readNodeId(*child);
        if (!nodeId)
            return std::nullopt;
        contents.plugins.push_back(child);
        contents.pluginIds.push_back(*nodeId);
    }

    for (auto* child : element.getChildWithTagNameIterator("Send"))
    {
        auto send = readSend(*child);
        if (!send)
            return std::nullopt;
        contents.sendElements.push_back(child);
        contents.sends.push_back(*send);
    }

    return contents;
}

bool Track::load(const juce::XmlElement& element)
{
    // All checking is done before the first change, so false means that the track still has its
    // old contents.
    const auto contents = parse(element);
    if (!contents)
        return false;
    apply(*contents);
    return true;
}

// Expects contents that parse has accepted. The old plug-ins and sends go first, since the new
// ones may reuse their node ids.
void Track::apply(const Contents& contents)
{
    clear();

    panLaw = contents.panLaw;
    if (auto* panner = nodeAt<nodes::PannerNode>(graph, nodes.panner))
        panner->setPanLaw(panLaw);
    width = contents.width;
    if (contents.openGroups != nullptr)
        propertiesSettings.loadFromXml(*contents.openGroups);

    // Stored directly rather than through the setters; the setMidiIn and setMidiOut calls below
    // notify listeners, who by then see the new audio routing as well.
    audioInNode = contents.audioInNode;
    audioInChannel = contents.audioInChannel;
    audioOutNode = contents.audioOutNode;
    audioOutChannel = contents.audioOutChannel;
    setMidiIn(contents.midiIn);
    setMidiOut(contents.midiOut);

    for (auto* plugin : contents.plugins)
        insertPlugin(-1, *plugin);

    for (auto* send : contents.sendElements)
        loadSend(*send);
}

// Writes more than load reads back: the id, name, colour, fixed node ids and node states are also
// stored, and these come back through the constructor and setNodeStates. The other tags must match
// those in parse.
void Track::save(juce::XmlElement& element) const
{
    element.setAttribute("Id", getIdString());

    xml::addChildText(element, "Name", name);
    xml::addChildText(element, "Colour", colour.toString());
    xml::addChildText(element, "Width", width);
    xml::addChildText(element, "PanLaw", panLaw);
    xml::addChildText(element, "TrackAudioInNodeId", nodes.audioIn);
    xml::addChildText(element, "TrackMidiInNodeId", nodes.midiIn);
    xml::addChildText(element, "PannerNodeId", nodes.panner);
    xml::addChildText(element, "VolumeNodeId", nodes.volume);
    xml::addChildText(element, "MuteSoloNodeId", nodes.muteSolo);
    xml::addChildText(element, "DigitalLevelMeterNodeId", nodes.meter);
    xml::addChildText(element, "TrackAudioOutNodeId", nodes.audioOut);
    xml::addChildText(element, "TrackMidiDeviceInNodeId", nodes.deviceMidiIn);

    saveEndpoint(element, midiIn, "MidiIn", "MidiInNodeId", "MidiInDeviceId");
    xml::addChildText(element, "AudioInNodeId", audioInNode);
    xml::addChildText(element, "AudioInChannelId", audioInChannel);
    xml::addChildText(element, "AudioOutNodeId", audioOutNode);
    xml::addChildText(element, "AudioOutChannelId", audioOutChannel);
    saveEndpoint(element, midiOut, "MidiOut", "MidiOutNodeId", "MidiOutDeviceId");

    const auto stateOf = [this](int nodeId)
    {
        // A node without an instance saves an empty state instead of failing the whole save.
        auto* processor = graph.getPluginInstance(nodeId);
        return processor != nullptr ? getPluginStateText(*processor) : juce::String();
    };
    xml::addChildText(element, "PannerState", stateOf(nodes.panner));
    xml::addChildText(element, "VolumeState", stateOf(nodes.volume));
    xml::addChildText(element, "MuteSoloState", stateOf(nodes.muteSolo));
    xml::addChildText(element, "MeterState", stateOf(nodes.meter));

    // Written in chain order, which is the only record of the order of the plug-ins.
    for (auto& plugin : plugins)
        plugin->save(*element.createNewChildElement("Node"));

    for (auto& send : sends)
        saveSend(send.nodeId, *element.createNewChildElement("Send"));

    propertiesSettings.saveToXml(*element.createNewChildElement("OpenPropertyGroups"));
}

void Track::addListener(Listener* listener)
{
    listeners.add(listener);
}

void Track::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void Track::notifyRoutingChanged()
{
    notify(&Listener::routingChanged);
}

// Takes a pointer to a listener method that needs nothing but the track; calls with further
// arguments go through notifyAll and a lambda.
void Track::notify(void (Listener::*what)(Track*))
{
    listeners.call([this, what](Listener& listener) { (listener.*what)(this); });
}

// The template's body is in this source file, so only code here can use it; the calls further up
// are instantiated from it.
template <typename Function>
void Track::notifyAll(Function&& function)
{
    listeners.call(std::forward<Function>(function));
}

} // namespace mixer
