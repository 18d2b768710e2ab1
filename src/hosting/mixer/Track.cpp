#include "hosting/mixer/Track.h"

#include "foundation/files/XmlHelpers.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/XmlReading.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace mixer
{

namespace
{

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

void saveEndpoint(juce::XmlElement& element, const MidiEndpoint& endpoint, juce::StringRef kindTag,
                  juce::StringRef nodeTag, juce::StringRef deviceTag)
{
    xml::addChildText(element, kindTag, endpoint.kind);
    if (endpoint.kind == MidiEndpoint::GraphNode)
        xml::addChildText(element, nodeTag, endpoint.nodeId);
    else if (endpoint.kind == MidiEndpoint::Device)
        xml::addChildText(element, deviceTag, endpoint.deviceName);
}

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
    send.state = xml::getChildText(element, "State", {});
    return send;
}

} // namespace

Track::Track(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
             const FixedNodeIds& nodes)
    : name(name), colour(colour), id(id), nodes(nodes), audioOutNode(nodeids::master)
{
    propertiesSettings.addDefaultOpenGroup("General");
    propertiesSettings.addDefaultOpenGroup("Advanced");
}

Track::~Track() = default;

std::optional<boost::uuids::uuid> Track::parseId(const juce::String& text)
{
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
    notifyTrackChanged();
}

void Track::setColour(juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    notifyTrackChanged();
}

void Track::setPanLaw(int newPanLaw)
{
    if (newPanLaw == panLaw)
        return;
    panLaw = newPanLaw;
    notifyTrackChanged();
}

bool Track::containsNode(int nodeId) const
{
    const auto ids = {nodes.audioIn,  nodes.midiIn, nodes.panner,   nodes.volume,
                      nodes.muteSolo, nodes.meter,  nodes.audioOut, nodes.deviceMidiIn};
    if (std::find(ids.begin(), ids.end(), nodeId) != ids.end())
        return true;

    if (findPlugin(nodeId) != nullptr)
        return true;

    return std::any_of(sends.begin(), sends.end(), [nodeId](const Send& s) { return s.nodeId == nodeId; });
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

PluginConfig* Track::findPlugin(int nodeId) const
{
    for (auto& plugin : plugins)
        if (plugin->getNodeId() == nodeId)
            return plugin.get();
    return nullptr;
}

void Track::clear()
{
    plugins.clear();
    sends.clear();
}

bool Track::load(const juce::XmlElement& element)
{
    if (countChildrenUpTo(element, "Node", maxPlugins) > maxPlugins ||
        countChildrenUpTo(element, "Send", maxSends) > maxSends)
        return false;

    const auto newPanLaw = readBoundedInt(element, "PanLaw", defaultPanLaw, 0, lastPanLaw);
    const auto newAudioInNode = readBoundedInt(element, "AudioInNodeId", 0, 0, INT_MAX);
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
        return false;

    if (newMidiIn->kind == MidiEndpoint::GraphNode && newMidiIn->nodeId == 0)
        newMidiIn->kind = MidiEndpoint::Patch;

    std::vector<std::unique_ptr<PluginConfig>> newPlugins;
    for (auto* child : element.getChildWithTagNameIterator("Node"))
    {
        auto plugin = PluginConfig::fromXml(*child);
        if (plugin == nullptr)
            return false;
        newPlugins.push_back(std::move(plugin));
    }

    std::vector<Send> newSends;
    for (auto* child : element.getChildWithTagNameIterator("Send"))
    {
        auto send = readSend(*child);
        if (!send)
            return false;
        newSends.push_back(std::move(*send));
    }

    clear();
    panLaw = *newPanLaw;
    width = xml::getChildInt(element, "Width", defaultWidth);
    if (auto* groups = element.getChildByName("OpenPropertyGroups"))
        propertiesSettings.loadFromXml(*groups);
    audioInNode = *newAudioInNode;
    audioInChannel = *newAudioInChannel;
    audioOutNode = *newAudioOutNode;
    audioOutChannel = *newAudioOutChannel;
    midiIn = *newMidiIn;
    midiOut = *newMidiOut;
    plugins = std::move(newPlugins);
    sends = std::move(newSends);
    return true;
}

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

    xml::addChildText(element, "PannerState", nodeStates.panner);
    xml::addChildText(element, "VolumeState", nodeStates.volume);
    xml::addChildText(element, "MuteSoloState", nodeStates.muteSolo);
    xml::addChildText(element, "MeterState", nodeStates.meter);

    for (auto& plugin : plugins)
        plugin->save(*element.createNewChildElement("Node"));

    for (auto& send : sends)
    {
        auto* child = element.createNewChildElement("Send");
        xml::addChildText(*child, "Id", send.nodeId);
        xml::addChildText(*child, "Mode", send.mode);
        xml::addChildText(*child, "Destination", send.destination);
        xml::addChildText(*child, "State", send.state);
    }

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

void Track::notifyTrackChanged()
{
    listeners.call([this](Listener& listener) { listener.trackChanged(this); });
}

} // namespace mixer
