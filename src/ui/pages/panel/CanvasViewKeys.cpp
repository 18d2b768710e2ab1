/*
 * Maps a key press to one change of the canvas settings, and composes button tooltips from the
 * same shortcut table, so a tip shows the current binding.
 */
#include "ui/pages/panel/CanvasViewKeys.h"

#include "foundation/settings/Shortcuts.h"
#include "patch/settings/CanvasSettings.h"

bool applyCanvasViewKey(const keyboard::Shortcuts& keys, const juce::KeyPress& key, CanvasSettings& settings)
{
    // The first match wins, so a key bound to two of these commands runs only the earlier one. Any
    // edit mode other than 1 toggles to 1. The final false lets the caller try its own keys.
    if (keys.matches("view--toggle-lock", key))
        settings.setEditMode(settings.getEditMode() == 1 ? 0 : 1);
    else if (keys.matches("view--toggle-snap-to-grid", key))
        settings.setSnapToGrid(!settings.isSnapToGrid());
    else if (keys.matches("view--zoom-default", key))
        settings.setZoom(1.0);
    else if (keys.matches("view--zoom-in", key))
        settings.setZoom(settings.getZoom() + CanvasSettings::zoomStep);
    else if (keys.matches("view--zoom-out", key))
        settings.setZoom(settings.getZoom() - CanvasSettings::zoomStep);
    else
        return false;
    return true;
}

void setCanvasButtonTip(juce::SettableTooltipClient& button, const keyboard::Shortcuts& keys,
                        const CanvasButtonTip& tip)
{
    button.setTooltip(keyboard::appendKeyDescription(tip.text, keys, tip.command));
}
