/*
 * Builds the undoable edits of the arrangement's lanes. One class serves both adding and deleting,
 * since each is the undo of the other; a second one reorders lanes and restores an order recorded
 * beforehand. The actions look lanes up by type and id at each step, because undoing a deletion
 * creates a new Lane object. They keep a reference to the lanes, which must outlive them.
 */
#include "library/LaneActions.h"

#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "foundation/undo/AbstractAction.h"

namespace module
{
namespace
{

class LaneAction : public AbstractAction
{
public:
    LaneAction(arrange::Lanes& l, int t, int i, int index, bool adds)
        : lanes(l), type(t), id(i), position(index), adding(adds)
    {
    }

    bool perform() override { return adding ? insert() : remove(); }
    bool undo() override { return adding ? remove() : insert(); }

private:
    bool insert()
    {
        // A second lane with the same type and id is refused, as lookups by that pair could no
        // longer tell the two apart.
        if (lanes.findLane(type, id) != nullptr)
            return false;

        lanes.insertLane(std::make_unique<arrange::Lane>(type, id, height), position);
        return true;
    }

    bool remove()
    {
        auto* lane = lanes.findLane(type, id);
        if (lane == nullptr)
            return false;

        // A deleted lane comes back where it stood, as high as it was.
        if (!adding)
        {
            // Read before removal, while the lane still has a place. Undoing an add skips this, so
            // a redo uses the original position again: an add at -1 appends once more instead of
            // returning to a fixed index.
            position = lanes.indexOf(lane);
            height = lane->getHeight();
        }

        lanes.removeLane(lane);
        return true;
    }

    arrange::Lanes& lanes;
    const int type;
    const int id;
    int position;
    const bool adding;
    // Changed only by a deletion; an add, redone or not, uses the default height.
    double height = arrange::Lane::defaultHeight;
};

// The order is recorded on construction and not in perform, so an undo returns to the lanes as
// they stood when the action was made.
class ReorderLaneAction : public AbstractAction
{
public:
    ReorderLaneAction(arrange::Lanes& l, std::vector<arrange::Lanes::LaneKey> m, int i)
        : lanes(l), moved(std::move(m)), index(i)
    {
        for (int n = 0; n < lanes.size(); ++n)
            recorded.emplace_back(lanes.getLane(n)->getType(), lanes.getLane(n)->getId());
    }

    bool perform() override
    {
        lanes.moveLanes(moved, index);
        lanes.broadcast();
        return true;
    }

    bool undo() override
    {
        // Moving the complete recorded list to the front rebuilds the order whatever perform did:
        // A, B, C comes back as A, B, C.
        lanes.moveLanes(recorded, 0);
        lanes.broadcast();
        return true;
    }

private:
    arrange::Lanes& lanes;
    const std::vector<arrange::Lanes::LaneKey> moved;
    const int index;
    std::vector<arrange::Lanes::LaneKey> recorded;
};

} // namespace

std::shared_ptr<AbstractAction> makeAddLaneAction(arrange::Lanes& lanes, int type, int id, int index)
{
    return std::make_shared<LaneAction>(lanes, type, id, index, true);
}

std::shared_ptr<AbstractAction> makeDeleteLaneAction(arrange::Lanes& lanes, int type, int id)
{
    // The -1 is only a placeholder: perform stores the real index before undo inserts the lane
    // again.
    return std::make_shared<LaneAction>(lanes, type, id, -1, false);
}

std::shared_ptr<AbstractAction> makeReorderLaneAction(arrange::Lanes& lanes,
                                                      std::vector<std::pair<int, int>> moved, int index)
{
    return std::make_shared<ReorderLaneAction>(lanes, std::move(moved), index);
}

} // namespace module
