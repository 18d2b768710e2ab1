#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CanvasSettings;
namespace keyboard
{
class Shortcuts;
}

/** The view keys every canvas page (the graph, the panel) answers alike, before its own: lock or unlock,
    snap to grid on or off, and zoom back to 1, in or out by a step, each through the page's settings
    without an undo record. True when the key was one of them. Message thread. */
bool applyCanvasViewKey(const keyboard::Shortcuts& keys, const juce::KeyPress& key, CanvasSettings& settings);
