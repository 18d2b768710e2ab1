/*
 * Builds the undoable edits that reach beyond one track: adding, removing, ordering and pasting
 * tracks, and pasting or moving plug-ins. The factories do the work that must happen once, such as
 * giving pasted elements new ids and computing orders, and the actions then replay the stored
 * result, so a redo brings back the same ids. Several actions address tracks by index and rely on
 * the history being undone in strict reverse order, which puts every track back at the index it
 * had.
 */
#include "hosting/mixer/TrackListActions.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/undo/CompoundAction.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/TrackActions.h"
#include "hosting/mixer/UniqueIds.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <map>

namespace mixer
{

namespace
{

class AddTrackAction : public AbstractAction
{
public:
    AddTrackAction(Mixer& m, juce::String n, juce::Colour c, const boost::uuids::uuid& i,
                   const Track::FixedNodeIds& ids, int index)
        : mixer(m), name(std::move(n)), colour(c), id(i), nodes(ids), index(index)
    {
    }

    bool perform() override
    {
        mixer.addTrack(name, colour, id, nodes, index);
        mixer.broadcast();
        return true;
    }

    // Removes whatever track is at the index, without checking its id. This fits only while all
    // later changes to the track list have been undone first.
    bool undo() override
    {
        mixer.removeTrack(index);
        mixer.broadcast();
        return true;
    }

private:
    Mixer& mixer;
    juce::String name;
    juce::Colour colour;
    boost::uuids::uuid id;
    Track::FixedNodeIds nodes;
    int index;
};

class RemoveTrackAction : public AbstractAction
{
public:
    // Saves the whole track on construction, since perform destroys the only other source for
    // undo. Changes made to the track between construction and perform would be missing after an
    // undo.
    RemoveTrackAction(Mixer& m, const boost::uuids::uuid& i) : mixer(m), id(i), saved("Track")
    {
        if (auto* track = mixer.findTrack(id))
            track->save(saved);
    }

    bool perform() override
    {
        auto* track = mixer.findTrack(id);
        if (track == nullptr)
            return false;
        // The index is taken at perform and not on construction, so it is right for the list at
        // that moment and is refreshed on each redo. It must be read before the removal.
        index = mixer.indexOfTrack(track);
        mixer.removeTrack(index);
        mixer.broadcast();
        return true;
    }

    bool undo() override
    {
        const bool loaded = mixer.loadTrack(saved, index);
        mixer.broadcast();
        return loaded;
    }

private:
    Mixer& mixer;
    boost::uuids::uuid id;
    juce::XmlElement saved;
    int index = -1;
};

// Stores the complete order of the tracks before and after, so neither direction depends on how
// the move was computed.
class MoveTracksAction : public AbstractAction
{
public:
    MoveTracksAction(Mixer& m, std::vector<boost::uuids::uuid> before, std::vector<boost::uuids::uuid> after)
        : mixer(m), oldOrder(std::move(before)), newOrder(std::move(after))
    {
    }

    bool perform() override
    {
        mixer.setTrackOrder(newOrder);
        return true;
    }

    bool undo() override
    {
        mixer.setTrackOrder(oldOrder);
        return true;
    }

private:
    Mixer& mixer;
    std::vector<boost::uuids::uuid> oldOrder, newOrder;
};

// Asks the mixer to rewire after the inner action, in both directions, but only if that action
// succeeded. The inner result is returned unchanged.
class RewireAction : public AbstractAction
{
public:
    RewireAction(Mixer& m, std::unique_ptr<AbstractAction> i) : mixer(m), inner(std::move(i)) {}

    bool perform() override { return rewireAfter(inner->perform()); }
    bool undo() override { return rewireAfter(inner->undo()); }

private:
    bool rewireAfter(bool done)
    {
        if (done)
            mixer.triggerRewire();
        return done;
    }

    Mixer& mixer;
    std::unique_ptr<AbstractAction> inner;
};

class PasteTracksAction : public AbstractAction
{
public:
    PasteTracksAction(Mixer& m, juce::String t, int i) : mixer(m), text(std::move(t)), index(i) {}

    bool perform() override
    {
        // Counts from zero on each perform, as redo runs this again. Only a loaded track advances
        // the position, so a failed one leaves no gap and undo removes exactly as many tracks as
        // were loaded.
        count = 0;
        if (auto root = juce::parseXML(text))
            for (auto* child : root->getChildWithTagNameIterator("Track"))
                if (mixer.loadTrack(*child, index + count))
                    ++count;
        mixer.broadcast();
        return true;
    }

    bool undo() override
    {
        // Goes from the last pasted track to the first, so a removal does not shift those still to
        // be removed. With index 2 and count 3 it removes 4, 3 and 2.
        for (int i = index + count - 1; i >= index; --i)
            mixer.removeTrack(i);
        count = 0;
        mixer.broadcast();
        return true;
    }

private:
    Mixer& mixer;
    juce::String text;
    int index;
    int count = 0;
};

// Hands the plug-in objects themselves from one track to the other, with no saving and loading in
// between. The tracks are kept as indexes, so the track order at undo must be the one at perform.
class MovePluginsAction : public AbstractAction
{
public:
    MovePluginsAction(Mixer& m, int source, std::vector<int> ids, int destination, int position)
        : mixer(m), sourceIndex(source), nodeIds(std::move(ids)), destinationIndex(destination),
          destinationPosition(position)
    {
    }

    bool perform() override
    {
        auto* source = mixer.getTrack(sourceIndex);
        auto* destination = mixer.getTrack(destinationIndex);
        if (source == nullptr || destination == nullptr)
            return false;

        originalIndexes.clear();
        int position = destinationPosition;
        for (int nodeId : nodeIds)
        {
            // The index has to be read before takePlugin, and it already reflects the earlier
            // removals. Moving 10 and 11 out of the chain 10, 11, 12 records 0 for both, because
            // 11 has moved up by then.
            originalIndexes[nodeId] = mixer.getPluginIndex(nodeId);
            if (auto plugin = source->takePlugin(nodeId))
                destination->insertPlugin(position < 0 ? -1 : position++, std::move(plugin));
        }
        source->notifyRoutingChanged();
        destination->notifyRoutingChanged();
        return true;
    }

    bool undo() override
    {
        auto* source = mixer.getTrack(sourceIndex);
        auto* destination = mixer.getTrack(destinationIndex);
        if (source == nullptr || destination == nullptr)
            return false;

        // Runs backwards because each recorded index is valid only for the chain as it was at that
        // step. In the example above 11 goes back to 0 before 12, then 10 to 0 before 11, which
        // gives 10, 11, 12 again.
        for (auto it = nodeIds.rbegin(); it != nodeIds.rend(); ++it)
            if (auto plugin = destination->takePlugin(*it))
                source->insertPlugin(originalIndexes[*it], std::move(plugin));
        source->notifyRoutingChanged();
        destination->notifyRoutingChanged();
        return true;
    }

private:
    Mixer& mixer;
    int sourceIndex;
    std::vector<int> nodeIds;
    int destinationIndex;
    int destinationPosition;
    std::map<int, int> originalIndexes;
};

// Removes all children with the tag before adding the new one, so an element with duplicates ends
// up with a single value.
void replaceChild(juce::XmlElement& element, const char* tag, int value)
{
    while (auto* old = element.getChildByName(tag))
        element.removeChildElement(old, true);
    xml::addChildText(element, tag, value);
}

} // namespace

std::unique_ptr<AbstractAction> makeAddTrackAction(Mixer& mixer, const juce::String& name,
                                                   juce::Colour colour, const boost::uuids::uuid& id,
                                                   const Track::FixedNodeIds& nodes, int index)
{
    return std::make_unique<AddTrackAction>(mixer, name, colour, id, nodes, index);
}

std::unique_ptr<AbstractAction> makeRemoveTrackAction(Mixer& mixer, const boost::uuids::uuid& id)
{
    return std::make_unique<RemoveTrackAction>(mixer, id);
}

std::unique_ptr<AbstractAction>
makeMoveTracksAction(Mixer& mixer, const std::vector<boost::uuids::uuid>& tracks, int targetIndex)
{
    const auto indexOf = [&mixer](const boost::uuids::uuid& id)
    { return mixer.indexOfTrack(mixer.findTrack(id)); };

    // Sorts by current position, so the moved tracks keep their order in the mixer whatever order
    // the caller listed them in.
    auto moved = tracks;
    std::stable_sort(moved.begin(), moved.end(),
                     [&](const auto& a, const auto& b) { return indexOf(a) < indexOf(b); });

    std::vector<boost::uuids::uuid> oldOrder;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
        oldOrder.push_back(mixer.getTrack(i)->getId());

    std::vector<boost::uuids::uuid> newOrder;
    for (const auto& id : oldOrder)
        if (std::find(moved.begin(), moved.end(), id) == moved.end())
            newOrder.push_back(id);

    // The target index refers to the list with the moved tracks still in it, so those in front of
    // it are subtracted. Moving A and C of A, B, C, D, E to 4 leaves B, D, E; two moved tracks lie
    // before 4, so they go in at 2: B, D, A, C, E. The clamp keeps targets outside the list at its
    // start or end.
    const auto before =
        std::count_if(moved.begin(), moved.end(),
                      [&](const auto& id) { return indexOf(id) >= 0 && indexOf(id) < targetIndex; });
    const auto at = std::clamp<long>(static_cast<long>(targetIndex) - static_cast<long>(before), 0L,
                                     static_cast<long>(newOrder.size()));
    newOrder.insert(newOrder.begin() + at, moved.begin(), moved.end());

    return std::make_unique<MoveTracksAction>(mixer, std::move(oldOrder), std::move(newOrder));
}

std::unique_ptr<AbstractAction> makeRewireAction(Mixer& mixer, std::unique_ptr<AbstractAction> inner)
{
    return std::make_unique<RewireAction>(mixer, std::move(inner));
}

std::unique_ptr<AbstractAction> makePasteTracksAction(Mixer& mixer, const juce::String& text, int index,
                                                      UniqueIds& ids, std::vector<int>& pastedIndexes)
{
    auto root = juce::parseXML(text);
    if (root == nullptr)
        return nullptr;

    // New ids are written into the XML here and not in perform. The pasted tracks thus do not
    // share ids with their originals, and a redo loads the same ids again, so later actions in the
    // history still find them.
    boost::uuids::random_generator random;
    int c = index;
    for (auto* track : root->getChildWithTagNameIterator("Track"))
    {
        track->setAttribute("Id", juce::String(boost::uuids::to_string(random())));
        for (const char* tag :
             {"TrackAudioInNodeId", "TrackMidiInNodeId", "PannerNodeId", "VolumeNodeId", "MuteSoloNodeId",
              "DigitalLevelMeterNodeId", "TrackAudioOutNodeId", "TrackMidiDeviceInNodeId"})
            replaceChild(*track, tag, ids.next());
        for (auto* plugin : track->getChildWithTagNameIterator("Node"))
            replaceChild(*plugin, "Id", ids.next());
        for (auto* send : track->getChildWithTagNameIterator("Send"))
            replaceChild(*send, "Id", ids.next());
        // The indexes are worked out before anything is loaded: three tracks pasted at 2 give 2, 3
        // and 4.
        pastedIndexes.push_back(c++);
    }

    return std::make_unique<PasteTracksAction>(mixer, root->toString(), index);
}

std::unique_ptr<AbstractAction> makePastePluginsAction(Mixer& mixer, const juce::String& text,
                                                       int firstTrackIndex, int insertIndex, UniqueIds& ids,
                                                       std::vector<int>& newNodeIds,
                                                       std::vector<int>& trackIndexes)
{
    auto root = juce::parseXML(text);
    if (root == nullptr)
        return nullptr;

    std::map<int, int> nextPosition;
    // Summed wide and checked: an offset near the int range must not wrap onto a real track.
    const auto targetOf = [&](const juce::XmlElement& node)
    {
        const auto target = static_cast<juce::int64>(firstTrackIndex) +
                            static_cast<juce::int64>(node.getIntAttribute("TrackOffset", 0));
        return target >= 0 && target < mixer.getNumTracks() ? static_cast<int>(target) : -1;
    };

    // The first pass notes each target track once, with the position its first plug-in will take.
    // Nodes whose target is -1 are left out through the null check on getTrack.
    for (auto* node : root->getChildWithTagNameIterator("Node"))
    {
        const int target = targetOf(*node);
        if (mixer.getTrack(target) == nullptr || nextPosition.count(target) != 0)
            continue;
        nextPosition[target] = insertIndex;
        trackIndexes.push_back(target);
    }

    auto compound = std::make_unique<CompoundAction>();
    for (auto* node : root->getChildWithTagNameIterator("Node"))
    {
        const int target = targetOf(*node);
        auto* track = mixer.getTrack(target);
        if (track == nullptr)
            continue;

        const int id = ids.next();
        newNodeIds.push_back(id);
        // The new id must be in the element before makeInsertNodeAction, which reads the id and
        // copies the element at once.
        replaceChild(*node, "Id", id);
        // Each track has its own counter: with insertIndex 3, two nodes for one track go to 3 and
        // 4, while the first node for another track starts at 3 again. With -1 every node is
        // appended.
        const int position = insertIndex == -1 ? -1 : nextPosition[target]++;
        compound->add(makeInsertNodeAction(mixer, track->getId(), *node, position));
    }

    // Returns null when no node had a target track, so the caller gets no empty step for the
    // history.
    if (compound->size() == 0)
        return nullptr;
    return compound;
}

std::unique_ptr<AbstractAction> makeMovePluginsAction(Mixer& mixer, int sourceTrackIndex,
                                                      const std::vector<int>& nodeIds,
                                                      int destinationTrackIndex, int destinationIndex)
{
    return std::make_unique<MovePluginsAction>(mixer, sourceTrackIndex, nodeIds, destinationTrackIndex,
                                               destinationIndex);
}

} // namespace mixer
