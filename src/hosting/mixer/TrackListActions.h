#pragma once

#include "foundation/undo/AbstractAction.h"
#include "hosting/mixer/Track.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <vector>

namespace mixer
{

class Mixer;
class UniqueIds;

/** Adds a track with the given id and node ids at the index (-1: last); undo removes it. Both broadcast. */
std::unique_ptr<AbstractAction> makeAddTrackAction(Mixer& mixer, const juce::String& name,
                                                   juce::Colour colour, const boost::uuids::uuid& id,
                                                   const Track::FixedNodeIds& nodes, int index);

/** Saves the track now; perform removes it, undo loads it back at its index with its ids, plug-ins, sends and
    node states. Both broadcast. */
std::unique_ptr<AbstractAction> makeRemoveTrackAction(Mixer& mixer, const boost::uuids::uuid& id);

/** Moves the tracks, keeping their relative order, to land before the track now at the target index. */
std::unique_ptr<AbstractAction>
makeMoveTracksAction(Mixer& mixer, const std::vector<boost::uuids::uuid>& tracks, int targetIndex);

/** After the inner action succeeded (either way), asks the mixer for a rewire; returns the inner result. */
std::unique_ptr<AbstractAction> makeRewireAction(Mixer& mixer, std::unique_ptr<AbstractAction> inner);

/**
    Pastes the "Track" elements of a document at the index. Each track gets a
    new random id and fresh node ids for its fixed nodes, plug-ins and sends,
    fixed once here, so a redo makes the same ids. pastedIndexes receives the
    index of every pasted track. Null when the text is no document.
*/
std::unique_ptr<AbstractAction> makePasteTracksAction(Mixer& mixer, const juce::String& text, int index,
                                                      UniqueIds& ids, std::vector<int>& pastedIndexes);

/**
    Pastes the "Node" elements of a plug-ins document into the tracks from
    firstTrackIndex on (each by its "TrackOffset"), at consecutive chain
    positions from insertIndex (-1 appends), each with a fresh node id. Null
    when nothing can be pasted.
*/
std::unique_ptr<AbstractAction> makePastePluginsAction(Mixer& mixer, const juce::String& text,
                                                       int firstTrackIndex, int insertIndex, UniqueIds& ids,
                                                       std::vector<int>& newNodeIds,
                                                       std::vector<int>& trackIndexes);

/** Moves plug-ins of one track, keeping their ids, states and mappings, into another at the index. */
std::unique_ptr<AbstractAction> makeMovePluginsAction(Mixer& mixer, int sourceTrackIndex,
                                                      const std::vector<int>& nodeIds,
                                                      int destinationTrackIndex, int destinationIndex);

} // namespace mixer
