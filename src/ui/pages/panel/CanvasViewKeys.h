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

/** A toolbar button's tooltip: its text, followed by the key bound to its command. */
struct CanvasButtonTip
{
    const char* command;
    const char* text;
};

/** The tooltips of the buttons both canvas toolbars show. */
namespace canvastips
{
constexpr CanvasButtonTip palette{"graph--toggle-object-palette", "Show or hide the object palette"};
constexpr CanvasButtonTip add{"modules--add-object-from-search", "Add object from search"};
constexpr CanvasButtonTip lock{"view--toggle-lock", "Lock or unlock the graph"};
constexpr CanvasButtonTip snap{"view--toggle-snap-to-grid", "Enable or disable snap to grid"};
} // namespace canvastips

/** Sets the tip's text with the key description of its command as the button's tooltip. */
void setCanvasButtonTip(juce::SettableTooltipClient& button, const keyboard::Shortcuts& keys,
                        const CanvasButtonTip& tip);
