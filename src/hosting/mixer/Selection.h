#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace mixer
{

class Mixer;
class Track;

/**
    The tracks and nodes (plug-ins) selected in the mixer window, each list in
    selection order: the last entry is the most recently selected. Broadcasts
    when a change is visible; a track that the mixer deletes leaves the track
    list on its own (node ids are not cleaned: a gone id finds nothing).

    One per processor instance. Message thread. The mixer must outlive it.
*/
class Selection : public Broadcaster, private Disposer<Track*>::Listener
{
public:
    explicit Selection(Mixer& mixer);
    ~Selection() override;

    /** Empties both lists; broadcasts when either held something. */
    void clear();

    bool isTrackSelected(const Track* track) const;
    int getNumSelectedTracks() const noexcept { return static_cast<int>(tracks.size()); }
    /** Null for an index outside 0 .. count - 1. */
    Track* getSelectedTrack(int index) const;

    bool isNodeSelected(int nodeId) const;
    int getNumSelectedNodes() const noexcept { return static_cast<int>(nodes.size()); }
    const std::vector<int>& getSelectedNodes() const noexcept { return nodes; }

    /** Empties the node list; broadcasts when it held something. */
    void clearNodes();

    /**
        Selects the track and drops the node selection. Exclusive: the track
        becomes the only one. Otherwise it is added, or moved to the end when
        already selected. Returns whether anything changed; broadcasts then if
        notify is set.
    */
    bool selectTrack(Track* track, bool exclusive, bool notify);

    /** Broadcasts when the track was selected. */
    void deselectTrack(Track* track);

    /** The node becomes the only selected node, its track selected alone unless already selected. */
    void selectNode(Track* track, int nodeId);

    /** Appends the node and broadcasts; one already selected moves to the end silently. */
    void addNode(int nodeId);

    /** Moves or appends the ids, in their order, to the end; broadcasts. */
    void addNodes(const std::vector<int>& nodeIds);

    /** Broadcasts when the node was selected. */
    void deselectNode(int nodeId);

    /** Removes each selected node that is in the list; always broadcasts. */
    void deselectNodes(const std::vector<int>& nodeIds);

private:
    void disposing(Track* track) override { deselectTrack(track); }

    Mixer& mixer;
    std::vector<int> nodes;
    std::vector<Track*> tracks;

    JUCE_DECLARE_NON_COPYABLE(Selection)
};

} // namespace mixer
