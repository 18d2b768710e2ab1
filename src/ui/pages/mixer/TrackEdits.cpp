/*
 * Builds the undoable step that adds a track, sends a menu paste to the controller by clipboard
 * kind, and decides whether a clipboard payload may be pasted. Both payload checks take the same
 * path: size, then parse, then a count of the root's matching children against a limit. They only
 * answer yes or no, so the caller pastes the payload itself.
 */
#include "ui/pages/mixer/TrackEdits.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/files/OutsideXml.h"
#include "foundation/settings/ColourPalette.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/TrackListActions.h"
#include "hosting/mixer/UniqueIds.h"

#include <boost/uuid/random_generator.hpp>

#include <algorithm>
#include <limits>

namespace
{
constexpr size_t maxPayloadBytes = 16 * 1024 * 1024;
constexpr int maxPastedRecords = 65536;

/** The payload's document when it is small enough and passes the outside-document check; null otherwise. */
std::unique_ptr<juce::XmlElement> checkedDocument(const juce::String& payload)
{
    // The size is tested before the parse, so an oversized payload costs no parsing.
    if (payload.isEmpty() || payload.getNumBytesAsUTF8() > maxPayloadBytes)
        return nullptr;
    return xml::parseOutsideDocument(payload);
}

// Stops one past the limit, so a result above it means "too many" without walking the rest: five
// children with a limit of 2 give 3.
int countChildren(const juce::XmlElement& root, const char* tag, int limit)
{
    int n = 0;
    for (auto* child : root.getChildWithTagNameIterator(tag))
    {
        juce::ignoreUnused(child);
        if (++n > limit)
            break;
    }
    return n;
}
} // namespace

boost::uuids::uuid addTrack(ActionHandler& actionHandler, mixer::Mixer& mixer, const juce::String& name)
{
    mixer::UniqueIds ids(mixer, MixerFrame::Controller::firstFreshId);
    const auto taken = ids.next(8);
    mixer::Track::FixedNodeIds nodes;
    nodes.audioIn = taken[0];
    nodes.midiIn = taken[1];
    nodes.panner = taken[2];
    nodes.volume = taken[3];
    nodes.muteSolo = taken[4];
    nodes.meter = taken[5];
    nodes.audioOut = taken[6];
    nodes.deviceMidiIn = taken[7];

    const auto id = boost::uuids::random_generator()();
    const auto colour = colourPalette::get(juce::Random::getSystemRandom().nextInt(colourPalette::size()));
    // The add is nested inside the rewire action, so one undo reverts both; false keeps the step
    // from melding with the one before.
    actionHandler.performAction(
        mixer::makeRewireAction(mixer, mixer::makeAddTrackAction(mixer, name, colour, id, nodes, -1)), false);
    return id;
}

void pasteFromMenu(MixerFrame::Controller& controller)
{
    const auto& clipboard = controller.getClipboard();
    if (clipboard::hasKind(clipboard, "PLUGINS"))
        controller.pastePlugins(false);
    else if (clipboard::hasKind(clipboard, "TRACKS"))
        controller.pasteTracks();
}

void handleLaneMenuResult(int result, LaneComponent&, MixerFrame::Controller& controller)
{
    if (result == 1)
        pasteFromMenu(controller);
}

int lowestChainPosition(const std::vector<int>& nodeIds, const mixer::Mixer& mixer)
{
    // Without this exit an empty list would return the largest int, the start value of the search.
    if (nodeIds.empty())
        return 0;
    int lowest = std::numeric_limits<int>::max();
    for (const int id : nodeIds)
        lowest = std::min(lowest, mixer.getPluginIndex(id));
    return lowest;
}

bool isPastableTracks(const juce::String& payload, const mixer::Mixer& mixer)
{
    const auto root = checkedDocument(payload);
    if (root == nullptr)
        return false;
    // With room for 3 tracks, 3 records pass, while a fourth ends the count at 4 and fails. With
    // no room left, a single record already fails.
    const int room = mixer::Mixer::maxTracks - mixer.getNumTracks();
    const int n = countChildren(*root, "Track", room);
    return n > 0 && n <= room;
}

bool isPastablePlugins(const juce::String& payload)
{
    const auto root = checkedDocument(payload);
    if (root == nullptr)
        return false;
    const int n = countChildren(*root, "Node", maxPastedRecords);
    return n > 0 && n <= maxPastedRecords;
}
