/*
 * Turns the mixer page's editing commands into undoable steps. An edit works out its targets from
 * the selection, the cursor or the ids it is given, builds an action, and gathers several changes
 * in a CompoundAction so that one undo reverts them together. The paste and duplicate commands
 * share their final stages: track copies meet in pasteTracksAt, plug-in copies in
 * performPluginPaste. Selecting and showing new items waits until the action has been performed,
 * because only then can they be found in the mixer. The notification methods go through notifyAll,
 * which tolerates handlers being added or removed during a call.
 */
#include "ui/pages/mixer/MixerFrameController.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "hosting/graph/SetParameterAction.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/NodeAccessors.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackActions.h"
#include "hosting/mixer/TrackListActions.h"
#include "hosting/mixer/UniqueIds.h"
#include "ui/pages/mixer/LaneComponent.h"
#include "ui/pages/mixer/MixerClipboard.h"
#include "ui/pages/mixer/MixerFrameConfiguration.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/PluginDetach.h"
#include "ui/pages/mixer/TrackEdits.h"

#include <algorithm>
#include <map>

namespace
{
// Copies the list of pointers, so a caller can go on with it while the selection changes; the
// vector does not own the tracks.
std::vector<mixer::Track*> selectedTracks(const mixer::Selection& selection)
{
    std::vector<mixer::Track*> tracks;
    for (int i = 0; i < selection.getNumSelectedTracks(); ++i)
        tracks.push_back(selection.getSelectedTrack(i));
    return tracks;
}

// Drops a track the mixer does not know, whose index is negative. The callers rely on the
// ascending order: tracks selected as 3, 0, 2 come back as 0, 2, 3, so back() is the rightmost
// one, from which pasting and duplicating take their place.
std::vector<int> selectedIndexes(const mixer::Selection& selection, const mixer::Mixer& mixer)
{
    std::vector<int> indexes;
    for (auto* track : selectedTracks(selection))
        if (const int index = mixer.indexOfTrack(track); index >= 0)
            indexes.push_back(index);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}
} // namespace

MixerFrame::Controller::Controller(mixer::Mixer& m, Patch& p, ControllerMappings& maps, mixer::Selection& s,
                                   ActionHandler& handler, Configuration& config, Cursor& c,
                                   juce::String& clip)
    : mixer(m), patch(p), mappings(maps), selection(s), actionHandler(handler), configuration(config),
      cursor(c), clipboard(clip)
{
}

void MixerFrame::Controller::addEventHandler(EventHandler* handler)
{
    handlers.push_back(handler);
}

void MixerFrame::Controller::removeEventHandler(EventHandler* handler)
{
    // Erasing now would shift the entries under the index loop in notifyAll. With handlers A, B, C
    // and A removing itself at index 0, B would slide to 0 and the loop would go on with C at 1.
    if (notifying > 0)
    {
        for (auto& entry : handlers)
            if (entry == handler)
            {
                entry = nullptr;
                compact = true;
            }
        return;
    }
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
}

// Calls the handlers synchronously, in the order they were added, so the lambdas passed in may
// capture their arguments by reference.
template <typename Call>
void MixerFrame::Controller::notifyAll(Call&& call)
{
    // Counts how deeply notifications are nested, since a handler may start another one from
    // inside its call. Counting down in the destructor keeps the number right even when a call
    // throws.
    struct Nesting
    {
        explicit Nesting(Controller& c) : owner(c) { ++owner.notifying; }
        ~Nesting()
        {
            // Compacting is left to the outermost notification: an inner one that erased entries
            // would shift them under the outer loop.
            if (--owner.notifying == 0 && owner.compact)
            {
                owner.compact = false;
                auto& list = owner.handlers;
                list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            }
        }
        Controller& owner;
    } nesting(*this);

    // By index: a handler added meanwhile is told too, one removed meanwhile is skipped.
    for (size_t i = 0; i < handlers.size(); ++i)
        if (auto* handler = handlers[i])
            call(*handler);
}

void MixerFrame::Controller::notifyShowTracks(const std::vector<mixer::Track*>& tracks)
{
    notifyAll([&](EventHandler& h) { h.showTracks(tracks); });
}

void MixerFrame::Controller::notifyShowPluginRows(int first, int last)
{
    notifyAll([&](EventHandler& h) { h.showPluginRows(first, last); });
}

void MixerFrame::Controller::notifyFocusPluginSearch()
{
    notifyAll([](EventHandler& h) { h.focusPluginSearch(); });
}

void MixerFrame::Controller::selectAndShow(mixer::Track& track, bool addToSelection)
{
    // Selecting comes first, so a handler asked to show the track already finds it selected.
    selection.selectTrack(&track, !addToSelection, true);
    notifyShowTracks({&track});
}

void MixerFrame::Controller::selectTrack(int trackIndex, bool addToSelection)
{
    if (auto* track = mixer.getTrack(trackIndex))
        selectAndShow(*track, addToSelection);
}

// Steps from the most recently selected track and stops at the first one. With 4 tracks, an anchor
// at 2 gives 1 and an anchor at 0 stays at 0; without a selection, or with an anchor the mixer
// does not know, it starts from the end and gives 3.
void MixerFrame::Controller::selectPreviousTrack(bool addToSelection)
{
    const int count = mixer.getNumTracks();
    if (count == 0)
        return;
    const int n = selection.getNumSelectedTracks();
    const int anchor = n > 0 ? mixer.indexOfTrack(selection.getSelectedTrack(n - 1)) : -1;
    selectTrack(anchor < 0 ? count - 1 : juce::jmax(anchor - 1, 0), addToSelection);
}

// Mirrors selectPreviousTrack: with 4 tracks, an anchor at 3 stays at 3, and a missing anchor
// gives 0.
void MixerFrame::Controller::selectNextTrack(bool addToSelection)
{
    const int count = mixer.getNumTracks();
    if (count == 0)
        return;
    const int n = selection.getNumSelectedTracks();
    const int anchor = n > 0 ? mixer.indexOfTrack(selection.getSelectedTrack(n - 1)) : -1;
    selectTrack(anchor < 0 ? 0 : juce::jmin(anchor + 1, count - 1), addToSelection);
}

void MixerFrame::Controller::addNewTrack()
{
    const auto id = addTrack(actionHandler, mixer, mixer.makeUniqueTrackName());
    // The new track is looked up by its id after the edit; if no track holds that id, selection
    // and view stay as they are.
    if (auto* track = mixer.findTrack(id))
        selectAndShow(*track, false);
}

// Adds the send to one track, the most recently selected, even when several are selected.
void MixerFrame::Controller::addNewSend()
{
    const int n = selection.getNumSelectedTracks();
    if (n == 0)
        return;
    auto* track = selection.getSelectedTrack(n - 1);
    mixer::UniqueIds ids(mixer, firstFreshId);
    actionHandler.performAction(
        mixer::makeTrackAction(mixer, track->getId(), mixer::makeAddSendCommand(ids.next())), false);
}

void MixerFrame::Controller::toggleMuteSolo(int parameterIndex)
{
    const auto tracks = selectedTracks(selection);
    if (tracks.empty())
        return;

    // The first pass reads every selected track, because the common target depends on all of them:
    // on, off, on gives target 1, while on, on, on gives 0.
    std::vector<float> current;
    bool allOn = true;
    for (auto* track : tracks)
    {
        // A track without the node or the parameter counts as off, which makes the target 1.
        float value = 0.0f;
        if (auto* node = track->getMuteSoloNode())
            if (auto* parameter = node->getParameters()[parameterIndex])
                value = parameter->getValue();
        const bool on = value >= 0.5f;
        // The action receives the rounded state as its old value, so a reading of 0.7 is passed on
        // as 1.
        current.push_back(on ? 1.0f : 0.0f);
        allOn = allOn && on;
    }

    const float target = allOn ? 0.0f : 1.0f;
    auto compound = std::make_shared<CompoundAction>();
    for (size_t i = 0; i < tracks.size(); ++i)
        compound->add(std::make_shared<SetParameterAction>(
            mixer::makeMuteSoloNodeAccessor(mixer, tracks[i]->getId()), parameterIndex, current[i], target));
    actionHandler.performAction(compound, false);
}

void MixerFrame::Controller::deleteSelectedTracks()
{
    deleteTracks(selectedTracks(selection), patch, mixer, mappings, actionHandler);
}

void MixerFrame::Controller::copyTracks()
{
    auto indexes = selectedIndexes(selection, mixer);
    if (indexes.empty())
        return;
    // Before a double colon only namespaces and types are looked up, so the first name is the
    // namespace, and the argument of the same name is the member string. The same holds for mixer.
    clipboard::makeText(clipboard, "TRACKS", mixer.copyTracks(indexes));
}

void MixerFrame::Controller::copyPlugins(const std::vector<int>& nodeIds)
{
    auto ids = nodeIds;
    clipboard::makeText(clipboard, "PLUGINS", mixer.copyPlugins(ids));
}

void MixerFrame::Controller::duplicateTracks()
{
    auto indexes = selectedIndexes(selection, mixer);
    // std::unique removes only neighbouring repeats, so it depends on the list being sorted.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.empty())
        return;
    // With tracks 1 and 3 selected the copies go in at 4, behind the rightmost one. pasteTracks
    // uses back() without the 1 and so lands in front of that track.
    const int after = indexes.back() + 1;
    pasteTracksAt(mixer.copyTracks(indexes), after);
}

void MixerFrame::Controller::paste(bool fromPluginLanes)
{
    if (clipboard::hasKind(clipboard, "PLUGINS"))
    {
        if (mixer.getNumTracks() > 0)
            pastePlugins(fromPluginLanes);
    }
    else if (clipboard::hasKind(clipboard, "TRACKS"))
    {
        pasteTracks();
    }
}

void MixerFrame::Controller::pasteTracks()
{
    const auto indexes = selectedIndexes(selection, mixer);
    pasteTracksAt(clipboard::getPayload(clipboard), indexes.empty() ? mixer.getNumTracks() : indexes.back());
}

void MixerFrame::Controller::pasteTracksAt(const juce::String& payload, int index)
{
    if (!isPastableTracks(payload, mixer))
        return;

    mixer::UniqueIds ids(mixer, firstFreshId);
    std::vector<int> pasted;
    auto action = mixer::makePasteTracksAction(mixer, payload, index, ids, pasted);
    if (action == nullptr || !actionHandler.performAction(std::move(action), false))
        return;

    // Selecting in ascending order makes the rightmost pasted track the last one selected, which
    // is where selectNextTrack takes its anchor. The old selection is cleared only at this point,
    // so a refused paste leaves it untouched.
    std::sort(pasted.begin(), pasted.end());
    std::vector<mixer::Track*> tracks;
    selection.clear();
    for (const int i : pasted)
        if (auto* track = mixer.getTrack(i))
        {
            selection.selectTrack(track, false, false);
            tracks.push_back(track);
        }
    selection.broadcast();
    notifyShowTracks(tracks);
}

void MixerFrame::Controller::pastePlugins(bool fromPluginLanes)
{
    // Tested again because the method is public and need not be reached through paste.
    if (mixer.getNumTracks() == 0 || !clipboard::hasKind(clipboard, "PLUGINS"))
        return;

    // These values stand when no branch below applies: the first track, at the end of its chain.
    int trackIndex = 0;
    int slotIndex = -1;
    const auto& nodes = selection.getSelectedNodes();
    auto* ownerOfLast = nodes.empty() ? nullptr : mixer.findTrackOwningNode(nodes.back());
    // The cursor keeps its last lane and slot after being hidden, so isShown has to decide whether
    // they count.
    if (cursor.isShown() && cursor.getLane() != nullptr)
    {
        trackIndex = mixer.indexOfTrack(&cursor.getLane()->getTrack());
        slotIndex = cursor.getSlotIndex();
    }
    else if (fromPluginLanes && ownerOfLast != nullptr && mixer.getPluginIndex(nodes.back()) >= 0)
    {
        // Taking the selected plug-in's own position puts the copies in front of it: if it sits at
        // 2, they start at 2 and it moves behind them.
        trackIndex = mixer.indexOfTrack(ownerOfLast);
        slotIndex = mixer.getPluginIndex(nodes.back());
    }
    else if (const int n = selection.getNumSelectedTracks(); n > 0)
    {
        trackIndex = mixer.indexOfTrack(selection.getSelectedTrack(n - 1));
    }
    // The index is negative when the chosen track, such as that of the cursor's lane, is not in
    // the mixer.
    if (trackIndex < 0)
        return;

    pastePluginsAt(clipboard::getPayload(clipboard), trackIndex, slotIndex);
}

void MixerFrame::Controller::pastePluginsAt(const juce::String& payload, int trackIndex, int slotIndex)
{
    // copyPluginsTo comes through here as well, so plug-ins copied by dragging pass the same check
    // as clipboard text.
    if (!mixerclipboard::isPastablePluginsAt(payload, mixer, trackIndex))
        return;

    mixer::UniqueIds ids(mixer, firstFreshId);
    std::vector<int> newIds, trackIndexes;
    auto action =
        mixer::makePastePluginsAction(mixer, payload, trackIndex, slotIndex, ids, newIds, trackIndexes);
    performPluginPaste(std::move(action), newIds, trackIndexes);
}

void MixerFrame::Controller::performPluginPaste(std::unique_ptr<AbstractAction> action,
                                                const std::vector<int>& newIds,
                                                const std::vector<int>& trackIndexes)
{
    // The new ids are tested before the action is performed, so they must have been filled in
    // while it was built.
    if (action == nullptr || newIds.empty() || !actionHandler.performAction(std::move(action), false))
        return;

    std::vector<mixer::Track*> tracks;
    // An index may occur more than once; the search keeps each track once, in order of first
    // appearance.
    for (const int i : trackIndexes)
        if (auto* track = mixer.getTrack(i);
            track != nullptr && std::find(tracks.begin(), tracks.end(), track) == tracks.end())
            tracks.push_back(track);

    selection.clear();
    selection.addNodes(newIds);

    // Positions are read after the action, when the new plug-ins have their places. The rows cover
    // all the tracks together: new plug-ins at position 1 of one track and 4 of another show rows
    // 1 to 4.
    int last = 0;
    for (const int id : newIds)
        last = juce::jmax(last, mixer.getPluginIndex(id));
    notifyShowTracks(tracks);
    notifyShowPluginRows(lowestChainPosition(newIds, mixer), last);
}

void MixerFrame::Controller::duplicatePlugins(const std::vector<int>& nodeIds)
{
    // Groups the ids by owning track, because each track gets its own paste at its own slot. Ids
    // without a chain position are left out, and a repeated id counts once.
    std::vector<std::pair<mixer::Track*, std::vector<int>>> groups;
    for (const int id : nodeIds)
    {
        auto* track = mixer.findTrackOwningNode(id);
        if (track == nullptr || mixer.getPluginIndex(id) < 0)
            continue;
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == track; });
        if (group == groups.end())
            groups.emplace_back(track, std::vector<int>{id});
        else if (std::find(group->second.begin(), group->second.end(), id) == group->second.end())
            group->second.push_back(id);
    }

    // One id source serves all the groups, since none of the copies is in the mixer until the
    // whole compound is performed.
    mixer::UniqueIds ids(mixer, firstFreshId);
    std::vector<int> newIds, trackIndexes;
    auto compound = std::make_unique<CompoundAction>();
    for (auto& [track, group] : groups)
    {
        // A track whose chain would grow past the limit is skipped as a whole, while the other
        // tracks are still duplicated; reaching the limit exactly is allowed.
        if (track->getNumPlugins() + static_cast<int>(group.size()) > mixer::Track::maxPlugins)
            continue;
        // Plug-ins at positions 1 and 3 give slot 4. Nothing is performed inside the loop, so the
        // positions read here stay valid.
        int slot = 0;
        for (const int id : group)
            slot = juce::jmax(slot, mixer.getPluginIndex(id) + 1);
        auto ordered = group;
        if (auto action =
                mixer::makePastePluginsAction(mixer, mixer.copyPlugins(ordered), mixer.indexOfTrack(track),
                                              slot, ids, newIds, trackIndexes))
            compound->add(std::move(action));
    }
    if (compound->size() == 0)
        return;
    performPluginPaste(std::move(compound), newIds, trackIndexes);
}

void MixerFrame::Controller::copyPluginsTo(int slotIndex, mixer::Track& destination)
{
    const int trackIndex = mixer.indexOfTrack(&destination);
    if (trackIndex < 0 || selection.getNumSelectedNodes() == 0)
        return;
    auto ids = selection.getSelectedNodes();
    pastePluginsAt(mixer.copyPlugins(ids), trackIndex, slotIndex);
}

void MixerFrame::Controller::insertPlugin(mixer::Track& track, int slotIndex,
                                          const juce::PluginDescription& description)
{
    // A chain longer than the engine reads back would make the saved document unreadable.
    if (track.getNumPlugins() >= mixer::Track::maxPlugins)
        return;
    mixer::UniqueIds ids(mixer, firstFreshId);
    // The id is drawn before the action is built, so the new plug-in can be selected by it
    // afterwards.
    const int nodeId = ids.next();
    if (!actionHandler.performAction(
            mixer::makeInsertPDNodeAction(mixer, track.getId(), nodeId, description, slotIndex), false))
        return;
    selection.selectNode(&track, nodeId);
    notifyShowTracks({&track});
    notifyShowPluginRows(slotIndex, slotIndex);
}

void MixerFrame::Controller::removePlugins(const std::vector<int>& nodeIds)
{
    // One compound per track lets a single notify action wrap all the removals from that track,
    // and the outer compound then joins the tracks into one step.
    std::vector<std::pair<mixer::Track*, std::unique_ptr<CompoundAction>>> groups;
    for (const int nodeId : nodeIds)
    {
        // Only plug-ins of a chain are removed here; a fixed node or an id nobody holds is left alone.
        auto* track = mixer.findTrackOwningNode(nodeId);
        if (track == nullptr || track->findPlugin(nodeId) == nullptr)
            continue;
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == track; });
        if (group == groups.end())
        {
            groups.emplace_back(track, std::make_unique<CompoundAction>());
            // emplace_back can reallocate the vector, which invalidates the iterator found before
            // it.
            group = groups.end() - 1;
        }
        // The detach actions precede the removal in the compound, so that they run while the mixer
        // still holds the node.
        addPluginDetachActions(*group->second, mixer, patch, nodeId, mappings);
        group->second->add(mixer::makeRemoveNodeAction(mixer, track->getId(), nodeId));
    }
    if (groups.empty())
        return;

    auto outer = std::make_shared<CompoundAction>();
    for (auto& [track, group] : groups)
        outer->add(mixer::makeNotifyTrackAction(mixer, track->getId(), std::move(group)));
    actionHandler.performAction(outer, false);
}

void MixerFrame::Controller::movePluginsWithinTrack(int slotIndex, mixer::Track& track)
{
    const auto current = track.getPluginOrder();
    std::vector<int> block, rest;
    int before = 0;
    int index = 0;
    for (const int id : current)
    {
        if (selection.isNodeSelected(id))
        {
            block.push_back(id);
            if (index < slotIndex)
                ++before;
        }
        else
        {
            rest.push_back(id);
        }
        ++index;
    }
    if (block.empty())
        return;

    // slotIndex counts the full chain but rest lacks the selected plug-ins, so those in front of
    // the slot are subtracted. For A, B, C, D with A and C selected and slot 3, before is 2 and
    // rest is B, D; the block goes in at 1, giving B, A, C, D. The limits keep a slot beyond
    // either end usable.
    const int at = juce::jlimit(0, static_cast<int>(rest.size()), slotIndex - before);
    rest.insert(rest.begin() + at, block.begin(), block.end());
    const std::list<int> order(rest.begin(), rest.end());
    if (order == current)
        return;
    if (!actionHandler.performAction(mixer::makeOrderNodesAction(mixer, track.getId(), order), false))
        return;

    // The block is not empty here, so the first position read replaces the large starting value.
    int first = std::numeric_limits<int>::max(), last = 0;
    for (const int id : block)
    {
        const int position = mixer.getPluginIndex(id);
        first = juce::jmin(first, position);
        last = juce::jmax(last, position);
    }
    notifyShowTracks({&track});
    notifyShowPluginRows(first, last);
}

void MixerFrame::Controller::showPluginBrowser()
{
    // The browser is made visible first, since JUCE gives keyboard focus only to a component that
    // is showing.
    configuration.setBrowserVisible(true);
    notifyFocusPluginSearch();
}
