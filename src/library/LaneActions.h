#pragma once

#include <memory>
#include <utility>
#include <vector>

class AbstractAction;

namespace arrange
{
class Lanes;
}

namespace module
{

/**
    The arrangement's lane edits. Each names its lanes by (type, id), so it
    keeps working across undo and redo. Adding and deleting do not notify:
    wrap them with makeNotifyAction on the lanes. Message thread.
*/

/** Inserts a lane (type, id) of the default height before index (-1 appends); false when it exists. */
std::shared_ptr<AbstractAction> makeAddLaneAction(arrange::Lanes& lanes, int type, int id, int index);

/** Removes the lane; undo puts it back at its place with its height. False when there is none. */
std::shared_ptr<AbstractAction> makeDeleteLaneAction(arrange::Lanes& lanes, int type, int id);

/**
    Records the order of every lane now; perform moves the listed (type, id)
    lanes, in list order, to land before the lane at index (the end when index
    is the number of lanes); undo puts the recorded order back (lanes deleted
    since are skipped). Both broadcast the lanes.
*/
std::shared_ptr<AbstractAction> makeReorderLaneAction(arrange::Lanes& lanes,
                                                      std::vector<std::pair<int, int>> moved, int index);

} // namespace module
