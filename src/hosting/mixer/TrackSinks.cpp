#include "hosting/mixer/TrackSinks.h"

#include "hosting/mixer/Mixer.h"
#include "mappings/base/PluginSink.h"

namespace mixer
{

namespace
{

/**
    A send's amount, named after the track it feeds ("send to " + name +
    " amount"); "send (disconnected)" while it feeds nothing and
    "send  (disconnected)" while it feeds a node no track owns. Follows its own
    track only, so a renamed destination shows at the next change of the
    send's track. A sink whose track goes keeps its last name and lets go of
    the track (the mixer tells it), so its mapping may outlive the track.
*/
class SendSink : public controller::PluginSink, private Track::Listener, private Disposer<Track*>::Listener
{
public:
    SendSink(std::shared_ptr<controller::ProcessorSlot> slot, const controller::Tag& tag, int sendNodeId,
             Track& track, Mixer& mixer)
        : controller::PluginSink(std::move(slot), 0, tag), sendNodeId(sendNodeId), track(&track), mixer(mixer)
    {
        track.addListener(this);
        mixer.addDisposalListener(this);
        name = computeName();
    }

    ~SendSink() override
    {
        mixer.removeDisposalListener(this);
        if (track != nullptr)
            track->removeListener(this);
    }

    juce::String getName() const override { return name; }

private:
    juce::String computeName() const
    {
        const int destination = track->getSendDestination(sendNodeId);
        if (destination == 0)
            return "send (disconnected)";
        if (auto* fed = mixer.findTrackOwningNode(destination))
            return "send to " + fed->getName() + " amount";
        return "send  (disconnected)";
    }

    void refresh()
    {
        name = computeName();
        broadcast();
    }

    void trackChanged(Track*) override { refresh(); }
    void sendDestinationChanged(Track*, int, int) override { refresh(); }

    void disposing(Track* gone) override
    {
        if (gone != track)
            return;
        track->removeListener(this);
        track = nullptr;
    }

    int sendNodeId;
    Track* track;
    Mixer& mixer;
    juce::String name;
};

} // namespace

juce::String TrackSinkProviderImpl::getOwnerId() const
{
    return "track-" + track.getIdString();
}

std::unique_ptr<controller::Sink> TrackSinkProviderImpl::createSink(const controller::Tag& tag)
{
    const auto type = tag.getString("Type");
    auto& graph = mixer.getFilterGraph();

    if (type == "fixed")
    {
        const auto attribute = tag.getString("Attribute");
        const auto& ids = track.getFixedNodeIds();
        int nodeId = -1;
        int parameter = 0;
        if (attribute == "volume")
            nodeId = ids.volume;
        else if (attribute == "pan")
            nodeId = ids.panner;
        else if (attribute == "mute")
            nodeId = ids.muteSolo;
        else if (attribute == "solo")
            nodeId = ids.muteSolo, parameter = 1;
        else
            return nullptr;

        if (nodeId < 0 || graph.getPluginInstance(nodeId) == nullptr)
            return nullptr;
        return std::make_unique<controller::PluginSink>(mixer.getProcessorSlot(nodeId), parameter, tag);
    }

    if (type == "dynamic")
    {
        const int nodeId = tag.getInt("Node");
        // Only a send of this track: another track's node or a plug-in is no send amount.
        if (nodeId < 0 || graph.getPluginInstance(nodeId) == nullptr || !track.hasSend(nodeId))
            return nullptr;
        return std::make_unique<SendSink>(mixer.getProcessorSlot(nodeId), tag, nodeId, track, mixer);
    }

    return nullptr;
}

controller::Tag makeTrackAttributeTag(const juce::String& ownerId, const juce::String& attribute)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "fixed");
    tag.setString("Attribute", attribute);
    return tag;
}

controller::Tag makeTrackSendTag(const juce::String& ownerId, int sendNodeId)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "dynamic");
    tag.setInt("Node", sendNodeId);
    return tag;
}

controller::Tag makeMasterSinkTag(const juce::String& attribute)
{
    controller::Tag tag;
    tag.setString("OwnerId", "mixer");
    tag.setString("Attribute", attribute);
    return tag;
}

controller::Tag makePluginParameterTag(const juce::String& ownerId, int parameterIndex)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setInt("Parameter", parameterIndex);
    return tag;
}

} // namespace mixer
