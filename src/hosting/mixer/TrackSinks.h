#pragma once

#include "hosting/mixer/Track.h"
#include "mappings/base/SinkProvider.h"
#include "mappings/base/Tag.h"

namespace mixer
{

class Mixer;

/**
    A track's mapping targets, registered under "track-" and the track's id
    text: the volume, pan, mute and solo of its fixed nodes
    ({"Type": "fixed", "Attribute": "volume" | "pan" | "mute" | "solo"}) and
    the amount of each send ({"Type": "dynamic", "Node": the send's node id}).
    Tags name the track and sends by id, so a mapping works again on a track
    or send that undo has made anew. Broadcasts when the track is renamed.
    Owned by the track, its first listener. Message thread.
*/
class TrackSinkProviderImpl : public controller::SinkProvider, public Track::Listener
{
public:
    TrackSinkProviderImpl(Track& track, Mixer& mixer) : track(track), mixer(mixer) {}

    juce::String getName() const override { return track.getName(); }
    juce::String getOwnerId() const override;
    /** Null for another type or attribute (names are case-sensitive), or a node that has no processor. */
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override;

    void trackChanged(Track*) override { broadcast(); }

private:
    Track& track;
    Mixer& mixer;
};

controller::Tag makeTrackAttributeTag(const juce::String& ownerId, const juce::String& attribute);
controller::Tag makeTrackSendTag(const juce::String& ownerId, int sendNodeId);

/** The master volume's target: owner "mixer", the attribute given ("volume" in the mixer window). */
controller::Tag makeMasterSinkTag(const juce::String& attribute);

/** A plug-in parameter's target: the plug-in's provider id ("plugin-" + node id) and the index. */
controller::Tag makePluginParameterTag(const juce::String& ownerId, int parameterIndex);

} // namespace mixer
