/*
 * Switches the cable edit mode and forwards cable and import commands to the canvas, doing nothing
 * while there is none.
 */
#include "graph_editor/RackContext.h"

#include "graph_editor/Rack.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"

void RackContext::setCableEditMode(int mode) const
{
    if (settings.getCableEditMode() == mode)
        return;
    // Selections are emptied before the mode changes; mode 1 drops only the nodes of the cable
    // selection.
    selection.clear();
    if (mode == 1)
        selectedCables.clearNodes();
    else
        selectedCables.clear();
    settings.setCableEditMode(mode);
}

void RackContext::autoRouteCables(const std::set<patch::CableId>& cables) const
{
    if (canvas != nullptr)
        canvas->autoRouteCables(cables);
}

void RackContext::importFragmentFile(juce::Point<int> canvasPoint) const
{
    if (canvas != nullptr)
        canvas->importFragmentFile(canvasPoint);
}
