#pragma once

#include <juce_core/juce_core.h>

class ActionHandler;
class Patch;
class PropertyEditor;

namespace sequencerrows
{
/**
    Hangs the eye of the operator's pin category on a value row (a slider,
    spinner, check box or drop-down row), at the right end of the label and as
    high as the label, so that it stays clear of the value widget. Message
    thread.
*/
void attachPinToggle(PropertyEditor& row, ActionHandler& handler, Patch& patch, int operatorId,
                     const juce::String& category);

/** "module-" and the operator id: the owner of the operator's mapping targets. */
juce::String ownerIdOf(int operatorId);
} // namespace sequencerrows
