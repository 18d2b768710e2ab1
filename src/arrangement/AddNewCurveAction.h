#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class AbstractAction;

namespace arrange
{
class AutomationCurves;

/**
    Creates the curve (id, name) in the collection with the one segment
    {start 0, curvature 0.5, length 0}; undo deletes it again
    (the collection's disposal listeners hear of it). Perform is false, and
    nothing made, when the id is taken. Silent: wrap it with makeNotifyAction
    on the collection. The collection must outlive the action. Message thread.
*/
std::shared_ptr<AbstractAction> makeAddNewCurveAction(AutomationCurves& curves, int id,
                                                      const juce::String& name);

} // namespace arrange
