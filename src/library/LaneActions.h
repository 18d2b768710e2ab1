#pragma once

#include <memory>

class AbstractAction;

namespace arrange
{
class Lanes;
}

namespace module
{

/**
    The arrangement's lane edits that creating and deleting modules need. Each
    names its lane by (type, id), so it keeps working across undo and redo.
    Neither notifies: wrap them with makeNotifyAction on the lanes. Message
    thread.
*/

/** Inserts a lane (type, id) of the default height before index (-1 appends); false when it exists. */
std::shared_ptr<AbstractAction> makeAddLaneAction(arrange::Lanes& lanes, int type, int id, int index);

/** Removes the lane; undo puts it back at its place with its height. False when there is none. */
std::shared_ptr<AbstractAction> makeDeleteLaneAction(arrange::Lanes& lanes, int type, int id);

} // namespace module
