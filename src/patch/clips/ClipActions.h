#pragma once

#include "foundation/undo/Accessor.h"
#include "patch/clips/ClipData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class AbstractAction;

namespace arrange
{

class Arrangement;

/**
    The undoable clip edits of a sequencer's arrangement. Each resolves the
    arrangement through the accessor every time it runs, so that it follows a
    sequencer deleted and brought back; perform and undo report false, with
    nothing changed, while the accessor finds none.

    Add, remove and update do not broadcast the arrangement: an edit wraps its
    clip actions, per arrangement touched, in
    makeBroadcastArrangementChangeAction. Removals tell the arrangement's
    disposer first. Message thread, under the document lock.
*/
using ArrangementAccess = std::shared_ptr<Accessor<Arrangement>>;

/** Appends a clip per entry in entry order; undo removes, per entry, the clip it appended. */
std::shared_ptr<AbstractAction> makeAddClipsAction(std::vector<ClipData> clips,
                                                   ArrangementAccess arrangement);
std::shared_ptr<AbstractAction> makeAddClipsAction(const ClipData& clip, ArrangementAccess arrangement);

/**
    Records the full data of the clip at each start now (the first clip with
    that start); perform removes them in ascending start, undo appends them
    again, so they come back at the end of the list with their pattern and
    length. Throws NoClipException, building nothing, when a start names no
    clip (or the accessor finds no arrangement).
*/
std::shared_ptr<AbstractAction> makeRemoveClipsAction(const std::set<std::int64_t>& starts,
                                                      ArrangementAccess arrangement);

/**
    Gives every clip named by an entry's old data (by its start) the entry's
    new data, broadcasting each clip; undo the reverse. Every entry's clip is
    found before any changes, so clips moved onto each other's old starts (a
    group of adjacent clips dragged together) each end with their own new
    data, and a start that names no clip throws NoClipException before
    anything has changed.
*/
std::shared_ptr<AbstractAction> makeUpdateClipsAction(std::map<ClipData, ClipData> changes,
                                                      ArrangementAccess arrangement);

/** Runs the inner action and, when it reports success, broadcasts the arrangement; passes its result on. */
std::shared_ptr<AbstractAction> makeBroadcastArrangementChangeAction(ArrangementAccess arrangement,
                                                                     std::shared_ptr<AbstractAction> inner);

} // namespace arrange
