#pragma once

#include <juce_core/juce_core.h>

namespace mixer
{
class Mixer;
}

/*
    Checks that a "PLUGINS" payload may be handed to the mixer engine's paste.
    The clipboard is shared with every page of the process and may hold text
    from anywhere, so a payload is taken only when it passes the outside-
    document check and its caps (isPastablePlugins), at least one of its
    "Node" elements lands on a track (the base index plus its "TrackOffset";
    those landing before the first or past the last track are left out, as
    the engine's paste leaves them out) and no track would hold more than
    mixer::Track::maxPlugins plug-ins afterwards. Message thread.
*/
namespace mixerclipboard
{

/** The track a node of a plug-ins document lands on from the base; -1 when it lands on none. */
int targetTrackOf(const juce::XmlElement& node, const mixer::Mixer& mixer, int baseTrackIndex);

bool isPastablePluginsAt(const juce::String& payload, const mixer::Mixer& mixer, int baseTrackIndex);

} // namespace mixerclipboard
