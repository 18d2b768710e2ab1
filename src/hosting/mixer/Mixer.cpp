#include "hosting/mixer/Mixer.h"

#include "foundation/XmlHelpers.h"
#include "hosting/mixer/XmlReading.h"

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
    auto candidate = static_cast<std::int64_t>(from);
    for (auto it = used.lower_bound(from); it != used.end() && *it == candidate; ++it)
        ++candidate;
    return candidate > INT_MAX ? -1 : static_cast<int>(candidate);
}

} // namespace

Mixer::Mixer(AsyncBroadcaster& asyncBroadcaster, MidiSourceRegistry& sources, MidiSinkRegistry& sinks,
             std::unique_ptr<audio::AudioFileWriter> recorder, midi::Pool& pool, juce::TimeSliceThread& jobs,
             ActionHandler& actionHandler)
    : pool(pool), jobs(jobs), actionHandler(actionHandler), recorder(std::move(recorder)),
      asyncBroadcaster(asyncBroadcaster), sources(sources), sinks(sinks)
{
}

Mixer::~Mixer()
{
    for (auto& track : tracks)
        releaseTrack(*track);
    tracks.clear();
    recorder.reset();
}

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

Track* Mixer::createTrack(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
                          const Track::FixedNodeIds& nodes, int index)
{
    ensureDefaultNodes();
    return insertTrack(std::make_unique<Track>(name, colour, id, nodes), index);
}

bool Mixer::loadTrack(const juce::XmlElement& element, int index)
{
    auto used = collectUsedNodeIds();
    return loadTrack(element, index, used);
}

bool Mixer::loadTrack(const juce::XmlElement& element, int index, std::set<int>& used)
{
    if (getNumTracks() >= maxTracks)
        return false;

    const auto id = Track::parseId(element.getStringAttribute("Id"));
    if (!id || findTrack(*id) != nullptr)
        return false;

    Track::FixedNodeIds nodes;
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
    if (!deviceMidiIn || (*deviceMidiIn != -1 && *deviceMidiIn < nodeids::firstTrackOwned))
        return false;
    nodes.deviceMidiIn =
        *deviceMidiIn == -1 ? firstFreeIdFrom(used, nodeids::firstFreshDeviceMidiInput) : *deviceMidiIn;
    if (nodes.deviceMidiIn < 0)
        return false;

    auto track = std::make_unique<Track>(xml::getChildText(element, "Name", {}),
                                         juce::Colour::fromString(xml::getChildText(element, "Colour", {})),
                                         *id, nodes);
    if (!track->load(element))
        return false;

    // A node id used twice would make one node replace another in the graph.
    auto owned = track->getOwnedNodeIds();
    std::sort(owned.begin(), owned.end());
    if (std::adjacent_find(owned.begin(), owned.end()) != owned.end())
        return false;
    for (auto nodeId : owned)
        if (used.count(nodeId) != 0)
            return false;

    Track::NodeStates states;
    states.panner = xml::getChildText(element, "PannerState", {});
    states.volume = xml::getChildText(element, "VolumeState", {});
    states.muteSolo = xml::getChildText(element, "MuteSoloState", {});
    states.meter = xml::getChildText(element, "MeterState", {});
    track->setNodeStates(states);

    ensureDefaultNodes();
    insertTrack(std::move(track), index);
    used.insert(owned.begin(), owned.end());
    return true;
}

void Mixer::removeTrack(int index)
{
    if (index == -1)
        index = getNumTracks() - 1;

    auto* track = getTrack(index);
    if (track == nullptr)
        return;

    releaseTrack(*track);
    tracks.erase(tracks.begin() + index);
}

void Mixer::removeAllTracks()
{
    for (auto& track : tracks)
        releaseTrack(*track);
    tracks.clear();

    masterState = {};
}

void Mixer::ensureDefaultNodes()
{
    defaultNodesCreated = true;
}

bool Mixer::hasNode(int nodeId) const
{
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

PluginConfig* Mixer::findPluginConfig(int nodeId) const
{
    auto* track = findTrackOwningNode(nodeId);
    return track != nullptr ? track->findPlugin(nodeId) : nullptr;
}

bool Mixer::doSave(juce::XmlElement& element)
{
    ensureDefaultNodes();

    for (auto& track : tracks)
        track->save(*element.createNewChildElement("Track"));

    xml::addChildText(element, "Master", masterState);
    return true;
}

bool Mixer::doLoad(const juce::XmlElement& element)
{
    try
    {
        if (countChildrenUpTo(element, "Track", maxTracks) > maxTracks)
            return false;

        if (auto* master = element.getChildByName("Master"))
        {
            ensureDefaultNodes();
            masterState = xml::getText(*master);
        }

        auto used = collectUsedNodeIds();
        for (auto* child : element.getChildWithTagNameIterator("Track"))
            if (!loadTrack(*child, -1, used))
                return false;
    }
    catch (const std::exception&)
    {
        // Out of memory while copying a large element: the document counts the load as failed.
        return false;
    }

    broadcast();
    return true;
}

void Mixer::doSetDefault()
{
    broadcast();
}

void Mixer::doClear()
{
    removeAllTracks();
    broadcast();
}

void Mixer::trackChanged(Track*)
{
    trackChangeBroadcaster.broadcast();
}

std::set<int> Mixer::collectUsedNodeIds() const
{
    std::set<int> used;
    if (defaultNodesCreated)
        for (int id = 1; id <= nodeids::lastFixed; ++id)
            used.insert(id);

    for (auto& track : tracks)
    {
        const auto owned = track->getOwnedNodeIds();
        used.insert(owned.begin(), owned.end());
    }
    return used;
}

Track* Mixer::insertTrack(std::unique_ptr<Track> track, int index)
{
    auto* added = track.get();
    added->addListener(this);

    if (index >= 0 && index <= getNumTracks())
        tracks.insert(tracks.begin() + index, std::move(track));
    else
        tracks.push_back(std::move(track));

    return added;
}

void Mixer::releaseTrack(Track& track)
{
    track.removeListener(this);
    disposer.dispose(&track);
}

} // namespace mixer
