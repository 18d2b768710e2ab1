/*
 * Decides whether a paste may go ahead by counting the nodes that would land on each track before
 * anything is changed. One overfull track refuses the whole payload.
 */
#include "ui/pages/mixer/MixerClipboard.h"

#include "foundation/files/OutsideXml.h"
#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/TrackEdits.h"

#include <map>

namespace mixerclipboard
{

int targetTrackOf(const juce::XmlElement& node, const mixer::Mixer& mixer, int baseTrackIndex)
{
    // Summed wide: an offset near the int range from a hostile payload must not wrap onto a real track.
    const auto target = static_cast<juce::int64>(baseTrackIndex) +
                        static_cast<juce::int64>(node.getIntAttribute("TrackOffset"));
    // From base 2 an offset of -1 gives track 1 and -3 gives -1, no track; a node without the
    // attribute counts as offset 0.
    return target >= 0 && target < mixer.getNumTracks() ? static_cast<int>(target) : -1;
}

bool isPastablePluginsAt(const juce::String& payload, const mixer::Mixer& mixer, int baseTrackIndex)
{
    if (!isPastablePlugins(payload))
        return false;
    const auto root = xml::parseOutsideDocument(payload);
    if (root == nullptr)
        return false;

    // Summed per track, since several nodes may share one: a track one short of the limit takes
    // one node but not two. Only valid indexes get in, so getTrack below is given existing tracks.
    std::map<int, int> added;
    for (auto* node : root->getChildWithTagNameIterator("Node"))
        if (const int target = targetTrackOf(*node, mixer, baseTrackIndex); target >= 0)
            ++added[target];
    if (added.empty())
        return false;
    for (const auto& [index, count] : added)
        if (mixer.getTrack(index)->getNumPlugins() + count > mixer::Track::maxPlugins)
            return false;
    return true;
}

} // namespace mixerclipboard
