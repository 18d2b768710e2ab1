/*
 * Carries out the cable and import edits that the page's record offers, working through the shared
 * services and keeping no state of its own. Cable changes are gathered in one compound and
 * performed together with a notification that names the cables. An import has two stages: a file
 * is chosen, possibly much later, and is then read and inserted, with the second stage working on
 * a copy of the record.
 */
#include "ui/pages/graph/RackContext.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "library/FragmentImport.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackGeometry.h"

void RackContext::setCableEditMode(int mode) const
{
    if (settings.getCableEditMode() == mode)
        return;
    selection.clear();
    if (mode == 1)
        selectedCables.clearNodes();
    else
        selectedCables.clear();
    settings.setCableEditMode(mode);
}

void RackContext::autoRouteCables(const std::set<patch::CableId>& cables) const
{
    auto compound = std::make_shared<CompoundAction>();
    std::vector<patch::CableId> ids;
    for (const auto& cable : cables)
    {
        const auto moduleForm = patch.toModuleForm(cable);
        // A cable whose module form the patch does not hold is passed over.
        if (patch.getCables().count(moduleForm) == 0)
            continue;
        // Cables that are automatic already are still named in the notification, though they add
        // nothing to the compound.
        ids.push_back(moduleForm);
        if (!patch.getCableConfig(moduleForm).isAutomatic())
            compound->add(
                patch::CableConfig::makeSetCableAuto(patch::cableConfigAccessor(moduleForm, patch), true));
    }
    if (compound->size() > 0)
        actions.performAction(patch::CableConfig::makeNotifyWrapper(cableEvents, ids, compound), false);
}

void RackContext::importFragmentFile(juce::Point<int> canvasPoint) const
{
    if (!chooseFragmentFile)
        return;
    // The document's parts outlive the page; the canvas may not, so it is looked up when the choice comes.
    auto context = std::make_shared<RackContext>(*this);
    juce::Component::SafePointer<Rack> shown(canvas);
    chooseFragmentFile(
        [context, shown, canvasPoint](const juce::File& file)
        {
            // The copy still holds the canvas pointer from when the question was asked. If that
            // canvas has gone, this makes it null, and the import then skips only the scrolling.
            context->canvas = shown.getComponent();
            context->importFragmentFrom(file, canvasPoint);
        });
}

bool RackContext::importFragmentFrom(const juce::File& file, juce::Point<int> canvasPoint) const
{
    if (!file.existsAsFile() || lanes == nullptr || playlist == nullptr)
        return false;
    if (module::isFragmentFileTooLarge(file))
    {
        module::showFailureAlert(
            "Fragment could not be instantiated because the file is larger than 16 MiB.");
        return false;
    }
    module::Placement placement;
    placement.hasGraphPosition = true;
    // Placements are in patch coordinates, which lie canvasOffset away from canvas ones on both
    // axes.
    placement.graphX = canvasPoint.x - rack::canvasOffset;
    placement.graphY = canvasPoint.y - rack::canvasOffset;
    const auto result = module::importFragment(file.loadFileAsString(), settings.getLayer(), placement, patch,
                                               *lanes, *playlist, actions, selection, selectedCables);
    if (result.inserted && canvas != nullptr)
        canvas->showArea(result.graphArea);
    return result.inserted;
}
