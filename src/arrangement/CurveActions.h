#pragma once

#include "arrangement/CurveSegment.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

class AbstractAction;

namespace arrange
{

class AutomationCurves;

/**
    The undoable edits of a curve's name, colour and enabled flag. Each names
    the curve by its id in the collection and finds it again whenever it runs,
    so that it survives the curve being removed and restored; it reports false
    and changes nothing while no curve has the id. Message thread.
*/

/** Sets the new name, undo the old one; the curve broadcasts when its name changes. */
std::shared_ptr<AbstractAction> makeCurveRenameAction(AutomationCurves& curves, int curveId,
                                                      const juce::String& oldName,
                                                      const juce::String& newName);

/** Sets the new colour, undo the old one; the curve broadcasts when its colour changes. */
std::shared_ptr<AbstractAction> makeColourCurveAction(AutomationCurves& curves, int curveId,
                                                      juce::Colour oldColour, juce::Colour newColour);

/**
    Sets the enabled flag, undo the flag the curve had when the action was made
    (false when no curve has the id then); the curve signals its observers when
    the flag changes.
*/
std::shared_ptr<AbstractAction> makeCurveEnablementAction(AutomationCurves& curves, int curveId,
                                                          bool enabled);

/**
    The segment edits of the curve tool. They do not notify: wrap each in
    makeCurveNotifyAction, so that the playback and the views hear of it.
*/

/** Segment index := the new segment; undo: := the old one. False when the index is outside the chain. */
std::unique_ptr<AbstractAction> makeEditSegmentAction(AutomationCurves& curves, int curveId,
                                                      const CurveSegment& oldSegment,
                                                      const CurveSegment& newSegment, int index);

/** Inserts the segment before index (-1 appends); undo removes the segment at index (-1: the last). */
std::unique_ptr<AbstractAction> makeInsertSegmentAction(AutomationCurves& curves, int curveId,
                                                        const CurveSegment& segment, int index);

/**
    Records the segment at index (-1: the last) now; perform erases it, undo
    puts the recorded segment back at index (-1 appends). False when the curve
    has no such segment.
*/
std::unique_ptr<AbstractAction> makeRemoveSegmentAction(AutomationCurves& curves, int curveId, int index);

/** Runs the inner action and, when it succeeds, broadcasts the curve found by id; passes its result on. */
std::unique_ptr<AbstractAction> makeCurveNotifyAction(AutomationCurves& curves, int curveId,
                                                      std::shared_ptr<AbstractAction> inner);

/**
    Records the curve now (name, colour, segments, open property groups);
    perform removes it (the collection's disposer hears of it first), undo
    creates it again under its id with all of that, enabled. Silent: wrap it
    with makeNotifyAction on the collection. False when no curve has the id
    (perform) or the id is taken (undo).
*/
std::shared_ptr<AbstractAction> makeRemoveCurveAction(AutomationCurves& curves, int curveId);

} // namespace arrange
