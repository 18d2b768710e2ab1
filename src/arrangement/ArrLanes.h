#pragma once

#include "arrangement/Lane.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"

#include <memory>
#include <utility>
#include <vector>

namespace arrange
{
class Lanes;

/**
    The timeline's view of the "Lanes" section: the lanes in section order,
    each with its upper edge in pixels from the top of the lane list. The tops
    are whole numbers: each lane's height counts truncated towards zero.

    Broadcasts after the section changed (lanes added, removed or moved) and
    after a lane's height changed, each time with a fresh layout. Before the
    section deletes a lane, the lane's node goes and the view's own disposal
    listeners (the selections) are told. Both bases offer addListener() and
    removeListener(): the listener's type picks the one meant.

    Owned by the processor core beside the section, which must outlive it; it
    works whether or not an editor is open. Message thread only.
*/
class ArrLanes : public Disposer<Lane*>::Listener,
                 public Broadcaster::Listener,
                 public Disposer<Lane*>,
                 public Broadcaster
{
public:
    /** Where a lane sits: its top edge and its (untruncated) height. */
    struct Bounds
    {
        double top = 0.0;
        double height = 0.0;
    };

    using Broadcaster::addListener;
    using Broadcaster::removeListener;
    using Disposer<Lane*>::addListener;
    using Disposer<Lane*>::removeListener;

    /** Room below the last lane, counted in the total height. */
    static constexpr double spaceBelowLanes = 26.0;

    explicit ArrLanes(Lanes& lanes);
    ~ArrLanes() override;

    int size() const noexcept;
    /** The lane at an index of the section, which must be in range. */
    Lane* getLane(int index) const;
    /** Zero bounds for a lane the view does not hold. */
    Bounds getLaneBounds(const Lane* lane) const;
    /** The first lane whose top <= y <= top + height; null below the lanes. */
    Lane* laneAt(int y) const;
    /** The untruncated heights plus the room below the lanes. */
    double getTotalHeight() const;
    bool contains(const Lane* lane) const;
    /** The first lane of the type and id in section order, or null. */
    Lane* findLane(int type, int id) const;
    Lane* findSequencerLane(int operatorId) const { return findLane(Lane::sequencerLane, operatorId); }

    void broadcasterChanged(Broadcaster& source) override;
    void disposing(Lane* lane) override;

private:
    class LaneNode : public Broadcaster::Listener
    {
    public:
        LaneNode(Lane& lane, ArrLanes& owner);
        ~LaneNode() override;

        void broadcasterChanged(Broadcaster&) override;

        Lane& lane;
        ArrLanes& owner;
        double top = 0.0;

        JUCE_DECLARE_NON_COPYABLE(LaneNode)
    };

    const LaneNode* findNode(const Lane* lane) const;
    void synchronise();
    void layout();

    Lanes& lanes;
    std::vector<std::unique_ptr<LaneNode>> nodes;

    JUCE_DECLARE_NON_COPYABLE(ArrLanes)
};

} // namespace arrange
