/*
 * Owns the tracks and keeps the plug-in graph in step with them: the fixed nodes are created on
 * first need, each track contributes its own nodes and connections, and rewire() reconciles the
 * graph with the connections wanted now. Loading checks a whole track before it creates anything,
 * since node ids are shared by the graph, the fixed nodes and the tracks. Removing a track follows
 * a set order: unregister its sinks, clear it, release it, then destroy it. Processor slots let
 * controller mappings follow a node id while the instance behind it comes and goes.
 */
#include "hosting/mixer/Mixer.h"

#include "core/WrapperType.h"
#include "foundation/files/XmlHelpers.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/XmlReading.h"
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/CvOutNode.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "hosting/mixer/nodes/StreamToFileNode.h"
#include "mappings/base/PluginSink.h"
#include "mappings/base/SinkProviders.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

namespace mixer
{

namespace
{

// The first id at or above `from` that is not in `used`; -1 when every id up to INT_MAX is taken.
int firstFreeIdFrom(const std::set<int>& used, int from)
{
    // Counts in 64 bits so that stepping past INT_MAX cannot overflow. The set is sorted, so the
    // walk ends at the first gap: with 5, 6 and 8 used and a start at 5, the result is 7.
    auto candidate = static_cast<std::int64_t>(from);
    for (auto it = used.lower_bound(from); it != used.end() && *it == candidate; ++it)
        ++candidate;
    return candidate > INT_MAX ? -1 : static_cast<int>(candidate);
}

} // namespace

// Creates no nodes: the fixed ones wait for ensureDefaultNodes(). The three registrations made
// here are undone in the destructor.
Mixer::Mixer(AsyncBroadcaster& asyncBroadcaster, MidiSourceRegistry& sources, MidiSinkRegistry& sinks,
             std::unique_ptr<audio::AudioFileWriter> recorder, FilterGraph& graph,
             controller::SinkProviders& sinkProviders, midi::Pool& pool, juce::TimeSliceThread& jobs,
             ActionHandler& actionHandler)
    : pool(pool), jobs(jobs), actionHandler(actionHandler), recorder(std::move(recorder)),
      asyncBroadcaster(asyncBroadcaster), sources(sources), sinks(sinks), graph(graph),
      sinkProviders(sinkProviders)
{
    // The parameter of the same name has been moved from and is null by now, so the member must be
    // named through this.
    if (this->recorder != nullptr)
        this->recorder->setSampleRate(graph.getProcessingGraph().getSampleRate());
    graph.addListener(this);
    sinkProviders.add(controllerSinkIds);
    graph.getKnownPluginList().addChangeListener(this);
}

// Callbacks that could start new work are cut off first, while the tracks are still whole. The
// mixer stays a listener of the graph until the tracks are gone, so node removals in between can
// still reach nodeRemoving().
Mixer::~Mixer()
{
    graph.getKnownPluginList().removeChangeListener(this);
    rewirer.cancelPendingUpdate();
    unregisterSinkProvider(controllerSinkIds);

    // The recorder dies with the mixer, the graph's nodes do not: the feed must let go of it first.
    if (auto* feed = dynamic_cast<nodes::StreamToFileNode*>(graph.getPluginInstance(nodeids::recorderFeed)))
        feed->setSink(nullptr);

    for (auto& track : tracks)
    {
        unregisterSinkProvider(track->getSinkProvider());
        track->clear();
        releaseTrack(*track);
    }
    tracks.clear();
    graph.removeListener(this);

    // Mappings may outlive the mixer: their slots reach nothing from now on.
    for (auto& entry : slots)
        if (auto slot = entry.second.lock())
            slot->set(nullptr);

    recorder.reset();
}

// Null for an index out of range, which callers such as removeTrack() and copyTracks() rely on.
Track* Mixer::getTrack(int index) const
{
    return index >= 0 && index < getNumTracks() ? tracks[static_cast<size_t>(index)].get() : nullptr;
}

int Mixer::indexOfTrack(const Track* track) const
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].get() == track)
            return static_cast<int>(i);
    return -1;
}

Track* Mixer::findTrack(const boost::uuids::uuid& id) const
{
    for (auto& track : tracks)
        if (track->getId() == id)
            return track.get();
    return nullptr;
}

// The fixed nodes come first, so they exist before the track is constructed. The returned pointer
// is not owning: insertTrack() has handed the track to the list. The ids are not checked here;
// loadTrack() does that before calling.
Track* Mixer::createTrack(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
                          const Track::FixedNodeIds& nodes, int index)
{
    ensureDefaultNodes();
    auto* track = new Track(name, colour, id, nodes, *this);
    insertTrack(track, index);
    return track;
}

bool Mixer::addTrack(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
                     const Track::FixedNodeIds& nodes, int index)
{
    createTrack(name, colour, id, nodes, index);
    return true;
}

// For a single track the used ids are collected afresh; doLoad() instead passes one set along for
// all its tracks.
bool Mixer::loadTrack(const juce::XmlElement& element, int index)
{
    auto used = collectUsedNodeIds();
    return loadTrack(element, index, used);
}

// Every check comes before createTrack(), so a refused element leaves the tracks, the graph and
// the set of used ids as they were. On success the new track's ids are added to the set.
bool Mixer::loadTrack(const juce::XmlElement& element, int index, std::set<int>& used)
{
    if (getNumTracks() >= maxTracks)
        return false;

    const auto id = Track::parseId(element.getStringAttribute("Id"));
    if (!id || findTrack(*id) != nullptr)
        return false;

    Track::FixedNodeIds nodes;
    // Reads one id that must lie in the range reserved for tracks. A refused value leaves 0 in the
    // field, which is never used because the caller then gives up.
    const auto readOwned = [&element](const char* tag, int& out)
    {
        const auto value = readBoundedInt(element, tag, 0, nodeids::firstTrackOwned, INT_MAX);
        out = value.value_or(0);
        return value.has_value();
    };
    if (!readOwned("TrackAudioInNodeId", nodes.audioIn) || !readOwned("TrackMidiInNodeId", nodes.midiIn) ||
        !readOwned("PannerNodeId", nodes.panner) || !readOwned("VolumeNodeId", nodes.volume) ||
        !readOwned("MuteSoloNodeId", nodes.muteSolo) || !readOwned("DigitalLevelMeterNodeId", nodes.meter) ||
        !readOwned("TrackAudioOutNodeId", nodes.audioOut))
        return false;

    // -1, stored or by default, asks for a fresh id.
    const auto deviceMidiIn = readBoundedInt(element, "TrackMidiDeviceInNodeId", -1, -1, INT_MAX);
    // The bounds have to admit -1, so the ids from 0 up to the first track-owned one are turned
    // away separately.
    if (!deviceMidiIn || (*deviceMidiIn != -1 && *deviceMidiIn < nodeids::firstTrackOwned))
        return false;
    nodes.deviceMidiIn =
        *deviceMidiIn == -1 ? firstFreeIdFrom(used, nodeids::firstFreshDeviceMidiInput) : *deviceMidiIn;
    if (nodes.deviceMidiIn < 0)
        return false;

    // Parsed into a separate value first, so bad contents are found while nothing has been created
    // yet.
    const auto contents = Track::parse(element);
    if (!contents)
        return false;

    // Every id the track would own is checked before a node is made: an id used twice would make one
    // node replace another in the graph.
    std::vector<int> owned{nodes.audioIn,  nodes.midiIn, nodes.panner,   nodes.volume,
                           nodes.muteSolo, nodes.meter,  nodes.audioOut, nodes.deviceMidiIn};
    owned.insert(owned.end(), contents->pluginIds.begin(), contents->pluginIds.end());
    for (auto& send : contents->sends)
        owned.push_back(send.nodeId);
    // Sorting puts equal ids side by side, where one pass finds them: 105, 101, 105 becomes 101,
    // 105, 105 and is refused.
    std::sort(owned.begin(), owned.end());
    if (std::adjacent_find(owned.begin(), owned.end()) != owned.end())
        return false;
    // The first check compared the track's ids with each other; this one compares them with
    // everything already taken.
    for (auto nodeId : owned)
        if (used.count(nodeId) != 0)
            return false;

    Track::NodeStates states;
    states.panner = xml::getChildText(element, "PannerState", {});
    states.volume = xml::getChildText(element, "VolumeState", {});
    states.muteSolo = xml::getChildText(element, "MuteSoloState", {});
    states.meter = xml::getChildText(element, "MeterState", {});

    auto* track =
        createTrack(xml::getChildText(element, "Name", {}),
                    juce::Colour::fromString(xml::getChildText(element, "Colour", {})), *id, nodes, index);
    // Recorded at once, so that the next track of the same load is refused if it repeats one of
    // these ids.
    used.insert(owned.begin(), owned.end());
    track->apply(*contents);
    track->setNodeStates(states);
    return true;
}

void Mixer::removeTrack(int index)
{
    // -1 stands for the last track. With no tracks it stays -1, and getTrack() then returns null.
    if (index == -1)
        index = getNumTracks() - 1;

    auto* track = getTrack(index);
    if (track == nullptr)
        return;

    // The track has to be alive for these three calls; the erase afterwards destroys it and so
    // must come last.
    unregisterSinkProvider(track->getSinkProvider());
    track->clear();
    releaseTrack(*track);
    tracks.erase(tracks.begin() + index);
}

// Also takes out graph nodes that no track claimed, and puts the master back to its defaults. It
// does not broadcast; doClear() does that.
void Mixer::removeAllTracks()
{
    for (auto& track : tracks)
    {
        unregisterSinkProvider(track->getSinkProvider());
        track->clear();
        releaseTrack(*track);
    }
    tracks.clear();
    // Runs after the tracks are gone and removes every node outside the fixed range, whoever made
    // it.
    removeTrackNodes();

    // The stored text goes as well, or getMasterState() would still return the old state when
    // there is no master node.
    masterState = {};
    if (auto* master = findMaster())
        master->resetParameters();
}

// Safe to call repeatedly; only the first successful call does anything. The connections follow
// later through triggerRewire(), so they are not there yet when this returns.
void Mixer::ensureDefaultNodes()
{
    if (defaultNodesCreated)
        return;

    addDefaultNodes();

    // Set only after all nodes were added: if adding throws, the flag stays false and the next
    // call tries again.
    defaultNodesCreated = true;
    triggerRewire();
}

void Mixer::addDefaultNodes()
{
    const InternalPluginFormat io;
    for (auto [nodeId, type] :
         {std::pair{nodeids::graphMidiInput, 2}, std::pair{nodeids::graphAudioInput, 0},
          std::pair{nodeids::graphAudioOutput, 1}, std::pair{nodeids::graphMidiOutput, 3}})
        graph.addNode(nodeId, *io.getDescription(type));

    // The metronome exists only in the standalone application; rewire() tests the same condition
    // before connecting it.
    if (isStandaloneWrapper())
        graph.addNode(nodeids::metronome, *nodes::MixerFormats::getDescription(nodes::MetronomeType));

    graph.addNode(nodeids::cvOutput, nodes::CvOutFormat().getDescription());
    graph.addNode(nodeids::master, *nodes::MixerFormats::getDescription(nodes::MasterVolume));
    graph.addNode(nodeids::masterMeter, *nodes::MixerFormats::getDescription(nodes::DigitalLevelMeter));
    graph.addNode(nodeids::recorderFeed, *nodes::MixerFormats::getDescription(nodes::StreamToFile));

    // The feed gets a plain pointer, possibly null, while the mixer keeps ownership. The
    // destructor therefore resets the sink before the recorder is destroyed.
    if (auto* feed = dynamic_cast<nodes::StreamToFileNode*>(graph.getPluginInstance(nodeids::recorderFeed)))
        feed->setSink(recorder.get());

    // Stored atomically, and null if the graph has no instance of that type under the id.
    cvOutNode.store(dynamic_cast<nodes::CvOutNode*>(graph.getPluginInstance(nodeids::cvOutput)),
                    std::memory_order_seq_cst);
}

// Looked up on each call instead of being cached, so a replaced node is found. Null until the
// fixed nodes exist.
nodes::MasterVolumeNode* Mixer::findMaster() const
{
    return dynamic_cast<nodes::MasterVolumeNode*>(graph.getPluginInstance(nodeids::master));
}

// The live node wins; the stored text only serves while there is none, as when doLoad() could not
// find a master.
juce::String Mixer::getMasterState() const
{
    auto* master = findMaster();
    return master != nullptr ? getPluginStateText(*master) : masterState;
}

// Creates the fixed nodes on demand, which on first use also schedules a rewire.
nodes::MasterVolumeNode* Mixer::getMasterVolumeNode()
{
    ensureDefaultNodes();
    return findMaster();
}

nodes::DigitalLevelMeterNode* Mixer::getMasterMeterNode()
{
    ensureDefaultNodes();
    return dynamic_cast<nodes::DigitalLevelMeterNode*>(graph.getPluginInstance(nodeids::masterMeter));
}

// Unlike the two getters above, this creates nothing, so it gives null before the fixed nodes have
// been made.
CvOutput* Mixer::getCvOutput() const noexcept
{
    return getCvOutNode();
}

// Several requests before the message loop gets round to them end in a single update, so callers
// may ask after every small change.
void Mixer::triggerRewire()
{
    rewirer.triggerAsyncUpdate();
}

// Works out the full list of wanted connections, then changes the graph only where it differs. The
// order matters: the master's buses are switched by what feeds them, so the tracks' connections
// must be in the list before the master is looked at.
void Mixer::rewire()
{
    using Connection = FilterGraph::Connection;
    std::vector<Connection> wanted;
    const auto want = [&wanted](int src, int srcChannel, int dst, int dstChannel)
    {
        wanted.emplace_back(static_cast<std::uint32_t>(src), srcChannel, static_cast<std::uint32_t>(dst),
                            dstChannel);
    };

    for (auto& track : tracks)
    {
        const auto connections = track->getConnections();
        wanted.insert(wanted.end(), connections.begin(), connections.end());
    }

    if (isStandaloneWrapper() && graph.hasNode(nodeids::metronome))
    {
        want(nodeids::metronome, 0, nodeids::graphAudioOutput, 0);
        want(nodeids::metronome, 0, nodeids::graphAudioOutput, 1);
    }

    if (auto* cv = getCvOutNode())
    {
        const auto used = cv->getCv().getUsedChannels();
        // Goes upwards because a bus's position in the process buffer depends on the enabled buses
        // before it, and those are settled by then. With one-channel buses and channels 1 and 3 in
        // use, their buffer positions are 0 and 1, yet they go to graph outputs 1 and 3.
        for (int channel = 0; channel < nodes::CvOut::numChannels; ++channel)
        {
            auto* bus = cv->getBus(false, channel);
            if (bus == nullptr)
                continue;

            const bool inUse = std::find(used.begin(), used.end(), channel) != used.end();
            const int first = bus->getChannelIndexInProcessBlockBuffer(0);
            bus->enable(inUse);
            if (inUse)
                want(nodeids::cvOutput, first, nodeids::graphAudioOutput, channel);
        }
    }

    if (auto* masterNode = findMaster())
    {
        // True if some wanted connection ends at the master within the given channels, both ends
        // included.
        const auto feedsMaster = [&wanted](int low, int high)
        {
            return std::any_of(wanted.begin(), wanted.end(),
                               [&](const Connection& c)
                               {
                                   return c.destNodeId == static_cast<std::uint32_t>(nodeids::master) &&
                                          c.destChannel >= low && c.destChannel <= high;
                               });
        };

        std::vector<Connection> masterOutputs;
        for (int pair = 0; pair < nodes::MasterVolumeNode::numBuses; ++pair)
        {
            auto* bus = masterNode->getBus(false, pair);
            if (bus == nullptr)
                continue;

            // Pair n covers master channels 2n and 2n + 1: pair 1 is channels 2 and 3. The bus is
            // on only while one of its two channels is fed.
            const int left = 2 * pair;
            const bool inUse = feedsMaster(left, left + 1);
            bus->enable(inUse);
            if (!inUse)
                continue;

            // Read after the enable, since disabled buses take no room in the buffer. If only pair
            // 1 is fed and pair 0 is off, its channels are 0 and 1 in the buffer but go to graph
            // outputs 2 and 3.
            const int c0 = bus->getChannelIndexInProcessBlockBuffer(0);
            const int c1 = bus->getChannelIndexInProcessBlockBuffer(1);
            masterOutputs.emplace_back(nodeids::master, c0, nodeids::graphAudioOutput, left);
            masterOutputs.emplace_back(nodeids::master, c1, nodeids::graphAudioOutput, left + 1);
            // All pairs in use go to the same two recorder channels, so the recorder receives them
            // together as one stereo signal.
            masterOutputs.emplace_back(nodeids::master, c0, nodeids::recorderFeed, 0);
            masterOutputs.emplace_back(nodeids::master, c1, nodeids::recorderFeed, 1);
        }
        wanted.insert(wanted.end(), masterOutputs.begin(), masterOutputs.end());

        // The master meter shows the first output pair only.
        if (auto* first = masterNode->getBus(false, 0); first != nullptr && first->isEnabled())
            for (int n = 0; n < 2; ++n)
                want(nodeids::master, first->getChannelIndexInProcessBlockBuffer(n), nodeids::masterMeter, n);
    }

    // The sort is needed for both the removal of duplicates and the binary search below.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    for (const auto& held : graph.getConnections())
        if (!std::binary_search(wanted.begin(), wanted.end(), held))
            graph.removeConnections(static_cast<int>(held.sourceNodeId), held.sourceChannel,
                                    static_cast<int>(held.destNodeId), held.destChannel, 1);

    // Connections that are both wanted and held are touched by neither loop.
    for (const auto& c : wanted)
        if (!graph.isConnected(static_cast<int>(c.sourceNodeId), c.sourceChannel,
                               static_cast<int>(c.destNodeId), c.destChannel))
            graph.addConnections(static_cast<int>(c.sourceNodeId), c.sourceChannel,
                                 static_cast<int>(c.destNodeId), c.destChannel, 1);

    // Called once after all changes, not after each connection.
    graph.rebuild();
}

// Keeps the recorder at the graph's rate after the constructor has set the first one.
void Mixer::sampleRateChanged(FilterGraph&, double newSampleRate)
{
    if (recorder != nullptr)
        recorder->setSampleRate(newSampleRate);
}

// Answers for ids, not only for live nodes. Ids from 1 to lastFixed count as present once the
// fixed nodes were made, and a track's id counts even when the graph holds no node for it.
bool Mixer::hasNode(int nodeId) const
{
    if (graph.hasNode(nodeId))
        return true;
    if (nodeId >= 1 && nodeId <= nodeids::lastFixed)
        return defaultNodesCreated;
    return findTrackOwningNode(nodeId) != nullptr;
}

Track* Mixer::findTrackOwningNode(int nodeId) const
{
    for (auto& track : tracks)
        if (track->containsNode(nodeId))
            return track.get();
    return nullptr;
}

// Null when no track owns the node, and otherwise whatever the track finds under that id.
PluginConfig* Mixer::findPluginConfig(int nodeId) const
{
    auto* track = findTrackOwningNode(nodeId);
    return track != nullptr ? track->findPlugin(nodeId) : nullptr;
}

bool Mixer::doSave(juce::XmlElement& element)
{
    // Makes sure that there is a live master to read the state from.
    ensureDefaultNodes();

    for (auto& track : tracks)
        track->save(*element.createNewChildElement("Track"));

    xml::addChildText(element, "Master", getMasterState());
    return true;
}

// A track that is refused ends the load with false. Tracks loaded before it stay in the list, and
// the rewire and broadcast at the end are skipped.
bool Mixer::doLoad(const juce::XmlElement& element)
{
    try
    {
        // Tested before anything is touched, so a document with too many tracks changes nothing.
        if (countChildrenUpTo(element, "Track", maxTracks) > maxTracks)
            return false;

        if (auto* master = element.getChildByName("Master"))
        {
            ensureDefaultNodes();
            if (findMaster() != nullptr)
                graph.setNodeState(nodeids::master, xml::getText(*master));
            else
                masterState = xml::getText(*master);
        }

        // Must run before the ids are collected: a leftover node that no track owns would
        // otherwise make its id count as used and get a loaded track refused.
        removeUnwantedNodes();

        auto used = collectUsedNodeIds();
        for (auto* child : element.getChildWithTagNameIterator("Track"))
            if (!loadTrack(*child, -1, used))
                return false;
    }
    catch (const std::exception&)
    {
        // Out of memory while copying a large element, or a fixed node the graph cannot create: the
        // document counts the load as failed.
        return false;
    }

    // Done directly, not through triggerRewire(), so that listeners find the graph connected when
    // the broadcast reaches them.
    rewire();
    broadcast();
    return true;
}

void Mixer::doSetDefault()
{
    rewire();
    broadcast();
}

void Mixer::doClear()
{
    removeAllTracks();
    broadcast();
}

// Goes out through its own broadcaster, so listeners can tell a change within a track from a
// change to the list of tracks.
void Mixer::trackChanged(Track*)
{
    trackChangeBroadcaster.broadcast();
}

// Joins three sources because none covers the others: the reserved fixed ids, the nodes in the
// graph, and the ids that tracks claim, which may have no node at the moment.
std::set<int> Mixer::collectUsedNodeIds() const
{
    std::set<int> used;
    if (defaultNodesCreated)
        for (int id = 1; id <= nodeids::lastFixed; ++id)
            used.insert(id);
    for (int id : graph.getNodeIds())
        used.insert(id);

    for (auto& track : tracks)
    {
        const auto owned = track->getOwnedNodeIds();
        used.insert(owned.begin(), owned.end());
    }
    return used;
}

// Takes ownership on the first line, so the track is freed if a later step throws. With three
// tracks, index 1 inserts after the first, while 3, -1 and 7 all append.
void Mixer::insertTrack(Track* track, int index)
{
    std::unique_ptr<Track> owned(track);
    sinkProviders.add(track->getSinkProvider());
    track->addListener(this);

    if (index >= 0 && index <= getNumTracks())
        tracks.insert(tracks.begin() + index, std::move(owned));
    else
        tracks.push_back(std::move(owned));
}

// Does not delete the track. The caller still owns it and must call this before destroying it.
void Mixer::releaseTrack(Track& track)
{
    track.removeListener(this);
    disposer.dispose(&track);
}

void Mixer::removeTrackNodes()
{
    for (int nodeId : graph.getNodeIds())
        if (nodeId < 1 || nodeId > nodeids::lastFixed)
            graph.removeNode(nodeId);
}

// Milder than removeTrackNodes(): nodes that belong to a current track stay.
void Mixer::removeUnwantedNodes()
{
    for (int nodeId : graph.getNodeIds())
        if ((nodeId < 1 || nodeId > nodeids::lastFixed) && findTrackOwningNode(nodeId) == nullptr)
            graph.removeNode(nodeId);
}

// Points an existing slot at the new instance, so mappings made earlier reach a plug-in that was
// re-created under the same id. An entry whose slot nobody holds any more is dropped instead.
void Mixer::nodeAdded(FilterGraph&, int nodeId)
{
    auto found = slots.find(nodeId);
    if (found == slots.end())
        return;
    if (auto slot = found->second.lock())
        slot->set(graph.getPluginInstance(nodeId));
    else
        slots.erase(found);
}

// Empties the slot but keeps its entry, so that nodeAdded() can fill it again if the id returns.
void Mixer::nodeRemoving(FilterGraph&, int nodeId)
{
    auto found = slots.find(nodeId);
    if (found == slots.end())
        return;
    if (auto slot = found->second.lock())
        slot->set(nullptr);
    else
        slots.erase(found);
}

// All who ask for a node share one slot for as long as someone holds it. The map keeps only weak
// references, so it does not extend a slot's life.
std::shared_ptr<controller::ProcessorSlot> Mixer::getProcessorSlot(int nodeId)
{
    if (auto found = slots.find(nodeId); found != slots.end())
        if (auto slot = found->second.lock())
            return slot;

    // Slots of nodes nobody maps any more are dropped as new ones come.
    for (auto it = slots.begin(); it != slots.end();)
        it = it->second.expired() ? slots.erase(it) : std::next(it);

    // The instance may be null if the node is not in the graph yet; nodeAdded() fills the slot in
    // later.
    auto slot = std::make_shared<controller::ProcessorSlot>(graph.getPluginInstance(nodeId));
    slots[nodeId] = slot;
    return slot;
}

// Compares addresses, so a different provider registered under the same owner id is left in place.
void Mixer::unregisterSinkProvider(controller::SinkProvider& provider)
{
    if (sinkProviders.find(provider.getOwnerId()) == &provider)
        sinkProviders.remove(provider);
}

// The sink reaches the master through its slot and not through a node pointer, so it follows the
// node if that is replaced.
std::unique_ptr<controller::Sink> Mixer::MixerControllerSinkIds::createSink(const controller::Tag& tag)
{
    if (!mixer.haveDefaultNodes() || mixer.findMaster() == nullptr)
        return nullptr;
    return std::make_unique<controller::PluginSink>(mixer.getProcessorSlot(nodeids::master), 0, tag);
}

void Mixer::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &graph.getKnownPluginList())
        return;

    bool made = false;
    // The call stands before the || so that every track gets its retry; the other way round, the
    // first success would skip the rest.
    for (auto& track : tracks)
        made = track->retryMissingPlugins() || made;

    // The list can change often without helping any track, and then neither the graph nor the
    // listeners are disturbed.
    if (made)
    {
        rewire();
        broadcast();
    }
}

// A track whose id is not listed gets the position ids.size(), behind all listed ones, and the
// stable sort keeps such tracks in their present order. Tracks A, B, C, D with the ids C, A become
// C, A, B, D.
void Mixer::setTrackOrder(const std::vector<boost::uuids::uuid>& ids)
{
    const auto positionOf = [&ids](const std::unique_ptr<Track>& track)
    {
        const auto found = std::find(ids.begin(), ids.end(), track->getId());
        return static_cast<size_t>(std::distance(ids.begin(), found));
    };
    std::stable_sort(tracks.begin(), tracks.end(),
                     [&](const auto& a, const auto& b) { return positionOf(a) < positionOf(b); });
    broadcast();
}

// Takes the lowest free number, filling gaps: with "Track 1" and "Track 3" present the result is
// "Track 2". The loop ends because the number of tracks is finite.
juce::String Mixer::makeUniqueTrackName() const
{
    for (int n = 1;; ++n)
    {
        const auto candidate = "Track " + juce::String(n);
        if (std::none_of(tracks.begin(), tracks.end(),
                         [&](const auto& track) { return track->getName() == candidate; }))
            return candidate;
    }
}

// Sorts the caller's vector in place, so the copy follows track order whatever the order of
// selection. Indices out of range are skipped.
juce::String Mixer::copyTracks(std::vector<int>& indices) const
{
    std::sort(indices.begin(), indices.end());
    juce::XmlElement root("Tracks");
    for (int index : indices)
        if (auto* track = getTrack(index))
            track->save(*root.createNewChildElement("Track"));
    return root.toString();
}

// Reorders the caller's vector by position in the chain; plug-ins at equal positions on different
// tracks keep their given order. Ids that are no plug-in sort first with -1 and are left out of
// the text.
juce::String Mixer::copyPlugins(std::vector<int>& nodeIds) const
{
    std::stable_sort(nodeIds.begin(), nodeIds.end(),
                     [this](int a, int b) { return getPluginIndex(a) < getPluginIndex(b); });

    // The lowest track index among the plug-ins. Offsets count from it, so plug-ins on tracks 2
    // and 4 are stored with 0 and 2 and keep their distance when placed elsewhere.
    int base = -1;
    for (int nodeId : nodeIds)
        if (findPluginConfig(nodeId) != nullptr)
        {
            const int index = indexOfTrack(findTrackOwningNode(nodeId));
            base = base < 0 ? index : std::min(base, index);
        }

    juce::XmlElement root("Nodes");
    for (int nodeId : nodeIds)
        if (auto* config = findPluginConfig(nodeId))
        {
            auto* node = root.createNewChildElement("Node");
            node->setAttribute("TrackOffset", indexOfTrack(findTrackOwningNode(nodeId)) - base);
            config->save(*node);
        }
    return root.toString();
}

int Mixer::getPluginIndex(int nodeId) const
{
    if (auto* track = findTrackOwningNode(nodeId))
        for (int i = 0; i < track->getNumPlugins(); ++i)
            if (track->getPlugin(i)->getNodeId() == nodeId)
                return i;
    return -1;
}

// Gives a number for ordering a track's nodes. With three plug-ins the audio input is -2, the MIDI
// inputs -1, the plug-ins 0 to 2, the output 3, the panner 4, mute/solo 5 and the volume 6. Nodes
// without a place of their own, such as the track's meter, get 0 like the first plug-in.
int Mixer::getNodeChainPosition(int nodeId) const
{
    auto* track = findTrackOwningNode(nodeId);
    if (track == nullptr)
        return 0;

    const auto& ids = track->getFixedNodeIds();
    const int n = track->getNumPlugins();
    if (nodeId == ids.audioIn)
        return -2;
    if (nodeId == ids.midiIn || nodeId == ids.deviceMidiIn)
        return -1;
    if (const int index = getPluginIndex(nodeId); index >= 0)
        return index;
    if (nodeId == ids.audioOut)
        return n;
    if (nodeId == ids.panner)
        return n + 1;
    if (nodeId == ids.muteSolo)
        return n + 2;
    if (nodeId == ids.volume)
        return n + 3;
    return 0;
}

namespace
{

// The flag decides whether the audio input gets a name. Nodes that match nothing here, such as the
// device MIDI input, give an empty string.
juce::String fixedNodeName(const Track& track, int nodeId, bool audioInputToo)
{
    const auto& ids = track.getFixedNodeIds();
    if ((audioInputToo && nodeId == ids.audioIn) || nodeId == ids.midiIn)
        return "Input";
    if (nodeId == ids.audioOut)
        return "Output";
    if (nodeId == ids.panner)
        return "Pan";
    if (nodeId == ids.muteSolo)
        return "Mute/Solo";
    if (nodeId == ids.volume)
        return "Volume";
    if (auto* plugin = track.findPlugin(nodeId))
        return plugin->getName();
    return {};
}

} // namespace

juce::String Mixer::getNodeName(int nodeId) const
{
    if (nodeId == nodeids::master)
        return "Master";
    auto* track = findTrackOwningNode(nodeId);
    return track != nullptr ? fixedNodeName(*track, nodeId, true) : juce::String();
}

// Joins the track's name and the node's, as in "Drums-Pan". The audio input is asked for without a
// name, so its path is the track name alone, as it is for any owned node with an empty name.
juce::String Mixer::getNodePath(int nodeId) const
{
    if (nodeId == nodeids::master)
        return "Master";
    auto* track = findTrackOwningNode(nodeId);
    if (track == nullptr)
        return {};

    juce::StringArray parts{track->getName()};
    if (const auto part = fixedNodeName(*track, nodeId, false); part.isNotEmpty())
        parts.add(part);
    return parts.joinIntoString("-");
}

} // namespace mixer
