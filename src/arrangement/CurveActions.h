#pragma once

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

} // namespace arrange
