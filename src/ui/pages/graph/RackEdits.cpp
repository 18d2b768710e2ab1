/*
 * Turns key presses on the canvas into edits of the selection: activating, deleting, copying,
 * pasting, duplicating, nudging and routing. keyPressed picks the command, and the edit methods
 * build actions for the shared action handler or pass fragment text to the importer. Copy, cut and
 * duplicate share the fragment writer, while paste and duplicate meet again in insertFragment.
 * Cable points are stored in patch coordinates but edited here in canvas coordinates, so they are
 * shifted by canvasOffset on the way in and back on the way out.
 */
#include "ui/pages/graph/RackEdits.h"

#include "arrangement/Lanes.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/NumericHelpers.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/FragmentImport.h"
#include "library/FragmentWriter.h"
#include "library/ModuleActions.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/DragSet.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackLabels.h"
#include "ui/pages/graph/RackModule.h"

namespace
{

juce::Point<int> shifted(juce::Point<int> p, int by)
{
    return {p.x + by, p.y + by};
}

// Called with canvasOffset to bring stored points onto the canvas, and with its negative to take
// them back before they go into an action.
patch::CableConfig::Points shiftedAll(const patch::CableConfig::Points& points, int by)
{
    patch::CableConfig::Points result;
    for (const auto& p : points)
        result.push_back(shifted(p, by));
    return result;
}

// Module edits also touch lanes, the playlist and mappings, so all three must be present. Without
// them deleteSelection falls back to removing cables, and the copy, duplicate and insert methods
// do nothing.
bool canEditModules(const RackContext& services)
{
    return services.lanes != nullptr && services.playlist != nullptr && services.mappings != nullptr;
}

} // namespace

namespace rack::edits
{

std::shared_ptr<AbstractAction> makeInsertNodeAction(Rack& rack, CableComp& comp)
{
    const auto marker = comp.getMarker();
    auto& services = rack.getServices();
    auto& patch = services.patch;
    const auto moduleForm = patch.toModuleForm(comp.getId());
    if (!marker.has_value() || patch.getCables().count(moduleForm) == 0)
        return nullptr;

    auto accessor = patch::cableConfigAccessor(moduleForm, patch);
    const auto& config = patch.getCableConfig(moduleForm);
    auto compound = std::make_shared<CompoundAction>();
    patch::CableConfig::Points working;
    const auto& route = comp.getPoints();
    if (config.isAutomatic())
    {
        compound->add(patch::CableConfig::makeSetCableAuto(accessor, false));
        // The first and last route points are the cable's ends, not nodes. A route of four points
        // P0 to P3 gives the manual points P1 and P2.
        if (route.size() >= 2)
            working.assign(route.begin() + 1, route.end() - 1);
    }
    else
        working = shiftedAll(config.getPoints(), canvasOffset);
    // Taken before the insertion, because the action is given the points both as they were and as
    // they become.
    const auto start = working;

    // Looks for the first route point that lies beyond the marker along the path. The working
    // points lack the route's first point, so an insertion before route[c] goes to index c - 1.
    // With the marker between route[1] and route[2], c is 2 and the position is 1, between P1 and
    // P2. If no point lies beyond the marker, the node goes to the end.
    size_t position = working.size();
    for (size_t c = 1; c < route.size(); ++c)
        if (comp.distanceAlongPath(route[c]) > comp.getMarkerDistance())
        {
            // The bound keeps the index valid when the drawn route has more corners than the cable
            // has stored points.
            position = juce::jmin(c - 1, working.size());
            break;
        }
    working.insert(working.begin() + (std::ptrdiff_t)position, *marker);
    compound->add(patch::CableConfig::makeSetCableManualPoints(accessor, shiftedAll(start, -canvasOffset),
                                                               shiftedAll(working, -canvasOffset)));
    // The action is only built here; performing it is left to the caller.
    return patch::CableConfig::makeNotifyWrapper(services.cableEvents, {moduleForm}, compound);
}

} // namespace rack::edits

//==============================================================================
bool Rack::keyPressed(const juce::KeyPress& key)
{
    labels->clear();
    auto* shortcuts = services.shortcuts;
    auto means = [shortcuts, &key](const char* command)
    { return shortcuts != nullptr && shortcuts->matches(command, key); };

    // The activate keys work on a locked graph too; a key bound to both tries the activate action first.
    if (means("edit--activate") || means("edit--alt-activate"))
    {
        const auto inLevel = getSelectionInLevel();
        // Activation needs an unambiguous target: one selected module in the shown level and none
        // selected elsewhere.
        auto* box = inLevel.size() == 1 && services.selection.size() == 1 ? findModule(inLevel[0]) : nullptr;
        for (const bool alt : {false, true})
        {
            auto* action = box == nullptr || !means(alt ? "edit--alt-activate" : "edit--activate") ? nullptr
                           : alt ? box->getAltActivateAction()
                                 : box->getActivateAction();
            // A box may have no action of the kind asked for. The loop then tries the other kind
            // if the key means that too, and otherwise the key goes on to the editing commands
            // below.
            if (action != nullptr)
            {
                action->perform();
                return true;
            }
        }
    }
    // Returning false leaves the key unused, so JUCE can offer it to other components.
    if (services.settings.getEditMode() == 0)
        return false;

    const auto ops = getSelectionInLevel();
    // The first matching command wins, and the key then counts as used even if the command found
    // nothing to do, such as a paste with no suitable clipboard content.
    if (means("edit--select-all"))
        selectAll();
    else if (means("edit--delete"))
        deleteSelection(ops, services.selectedCables.getCables(), services.selectedCables.getNodes());
    else if (means("edit--copy"))
        copySelection(ops);
    else if (means("edit--cut"))
        cutSelection(ops);
    else if (means("edit--paste"))
        paste();
    else if (means("edit--duplicate"))
        duplicateSelection(ops);
    else if (means("graph--cable-auto-route"))
        services.autoRouteCables(services.selectedCables.getCables());
    else if (keyboard::isRightKey(key) || keyboard::isLeftKey(key) || keyboard::isUpKey(key) ||
             keyboard::isDownKey(key))
    {
        const bool snap = services.settings.isSnapToGrid();
        // Plain arrows move by 1, or by 10 when snapping; with shift these become 10 and 100.
        const int step = key.getModifiers().isShiftDown() ? (snap ? 100 : 10) : (snap ? 10 : 1);
        if (keyboard::isRightKey(key))
            nudgeSelection(step, 0);
        else if (keyboard::isLeftKey(key))
            nudgeSelection(-step, 0);
        else if (keyboard::isUpKey(key))
            nudgeSelection(0, -step);
        else
            nudgeSelection(0, step);
    }
    else if (means("modules--add-object-from-search"))
        showQuickDialog({});
    else
        return false;
    return true;
}

void Rack::selectAll()
{
    for (const auto& [id, box] : modules)
        if (!services.selection.contains(id))
            services.selection.addToSelection(id);
    if (services.settings.getCableEditMode() == 1)
    {
        std::set<SelectedCables::Node> nodes;
        // Nodes are numbered by their place in the drawn route, and both ends are left out. A
        // route of four points yields nodes 1 and 2, and a straight one of two points yields none.
        for (const auto& [id, comp] : cables->getCables())
            for (int k = 1; k + 1 < (int)comp->getPoints().size(); ++k)
                nodes.insert({id, k});
        services.selectedCables.selectNodes(nodes, true);
    }
    else
    {
        std::set<patch::CableId> all;
        for (const auto& [id, comp] : cables->getCables())
            all.insert(id);
        services.selectedCables.selectCables(all, true);
    }
}

void Rack::deleteSelection(const std::vector<int>& ops, const std::set<patch::CableId>& selectedCables,
                           const std::set<std::pair<patch::CableId, int>>& nodes)
{
    auto& patch = services.patch;
    // Selected nodes take precedence: when there are any, only they are deleted, and the modules
    // and cables passed in stay untouched.
    if (!nodes.empty())
    {
        auto outer = std::make_shared<CompoundAction>();
        std::vector<patch::CableId> affected;
        std::vector<patch::CableId> order;
        // Collects each cable once, so that all its selected nodes go in a single change of its
        // points.
        for (const auto& [cable, index] : nodes)
            if (std::find(order.begin(), order.end(), cable) == order.end())
                order.push_back(cable);
        for (const auto& cable : order)
        {
            const auto moduleForm = patch.toModuleForm(cable);
            if (patch.getCables().count(moduleForm) == 0)
                continue;
            auto accessor = patch::cableConfigAccessor(moduleForm, patch);
            auto inner = std::make_shared<CompoundAction>();
            const auto& config = patch.getCableConfig(moduleForm);
            patch::CableConfig::Points points;
            if (config.isAutomatic())
            {
                // Single corners cannot be removed while the route is computed, so the cable first
                // becomes manual with the corners it is drawn with. If it has no drawn component,
                // the points stay empty.
                inner->add(patch::CableConfig::makeSetCableAuto(accessor, false));
                if (auto it = cables->getCables().find(cable); it != cables->getCables().end())
                {
                    const auto& route = it->second->getPoints();
                    if (route.size() >= 3)
                        points.assign(route.begin() + 1, route.end() - 1);
                }
            }
            else
                points = shiftedAll(config.getPoints(), rack::canvasOffset);

            patch::CableConfig::Points remaining;
            for (int i = 0; i < (int)points.size(); ++i)
                if (nodes.count({cable, i + 1}) == 0)
                    remaining.push_back(points[(size_t)i]);
            if (remaining != points)
                inner->add(patch::CableConfig::makeSetCableManualPoints(
                    accessor, shiftedAll(points, -rack::canvasOffset),
                    shiftedAll(remaining, -rack::canvasOffset)));
            // A manual cable that loses no point adds nothing, and so it is not named in the
            // notification either.
            if (inner->size() > 0)
            {
                outer->add(inner);
                affected.push_back(moduleForm);
            }
        }
        // The selected numbers refer to the routes as they were, and after the removal they would
        // point at other corners.
        services.selectedCables.setNodes({});
        if (outer->size() > 0)
            services.actions.performAction(
                patch::CableConfig::makeNotifyWrapper(services.cableEvents, affected, outer), false);
        triggerLayoutUpdate();
        return;
    }

    if (ops.empty() && selectedCables.empty())
        return;
    services.selection.clear();
    services.selectedCables.deselectAllCables();
    std::shared_ptr<AbstractAction> removal;
    if (canEditModules(services))
        removal =
            module::makeDeleteModulesAction(patch, *services.lanes, *services.playlist, *services.mappings,
                                            level, {ops.begin(), ops.end()}, selectedCables);
    else
    {
        // Without the document's other parts only cables can go.
        auto compound = std::make_shared<CompoundAction>();
        for (const auto& cable : selectedCables)
            if (patch.getCables().count(patch.toModuleForm(cable)) != 0)
                compound->add(makeRemoveCableAction(patch, patch.toModuleForm(cable)));
        removal = compound;
    }
    services.actions.performAction(makeNotifyAction(patch, removal), false);
    triggerLayoutUpdate();
}

// Returns true only when the clipboard was written, which cutSelection relies on before it deletes
// anything.
bool Rack::copySelection(const std::vector<int>& ops)
{
    if (ops.empty() || services.clipboard == nullptr || !canEditModules(services))
        return false;
    auto* lanes = services.lanes;
    // The writer learns through the callback which modules have a lane.
    const auto written = module::writeFragment(services.patch, {ops.begin(), ops.end()},
                                               [lanes](int id) { return lanes->findLane(0, id) != nullptr; },
                                               *services.playlist, {});
    // A payload that no paste would take is refused here, the clipboard left as it was.
    if ((juce::int64)written.text.getNumBytesAsUTF8() > module::maxFragmentBytes)
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Copy",
                                               "The selection is too large to copy (more than 16 MiB).");
        return false;
    }
    clipboard::makeText(*services.clipboard, "PATCH", written.text);
    // The next insertion point is set 20 pixels below the copied area, at its left edge, so that a
    // paste does not cover the originals.
    juce::Point<int> below(written.graphArea.getX() + rack::canvasOffset,
                           written.graphArea.getBottom() + rack::canvasOffset + 20);
    if (services.settings.isSnapToGrid())
        below = {roundToMultiple(below.x, rack::gridSize), roundToMultiple(below.y, rack::gridSize)};
    insertPoint.position = below;
    return true;
}

void Rack::cutSelection(const std::vector<int>& ops)
{
    // A cut whose copy was refused removes nothing.
    if (copySelection(ops))
        deleteSelection(ops, {}, {});
}

void Rack::paste()
{
    if (services.clipboard == nullptr || !clipboard::hasKind(*services.clipboard, "PATCH") ||
        (juce::int64)services.clipboard->getNumBytesAsUTF8() > module::maxFragmentBytes + 7)
        return;
    // The insert point is kept in canvas coordinates, while insertFragment expects patch ones.
    insertFragment(rack::toPatch(insertPoint.position), clipboard::getPayload(*services.clipboard));
}

void Rack::duplicateSelection(const std::vector<int>& ops)
{
    if (ops.empty() || !canEditModules(services))
        return;
    auto* lanes = services.lanes;
    const auto written = module::writeFragment(services.patch, {ops.begin(), ops.end()},
                                               [lanes](int id) { return lanes->findLane(0, id) != nullptr; },
                                               *services.playlist, {});
    // The copy goes 10 pixels to the right of the originals with the same top edge. The written
    // area is in patch coordinates already, and the text is handed over directly, so the clipboard
    // keeps its content.
    insertFragment({written.graphArea.getRight() + 10, written.graphArea.getY()}, written.text);
}

void Rack::insertFragment(juce::Point<int> patchPosition, const juce::String& text)
{
    if (!canEditModules(services))
        return;
    module::Placement placement;
    placement.hasGraphPosition = true;
    placement.graphX = patchPosition.x;
    placement.graphY = patchPosition.y;
    const auto result =
        module::importFragment(text, level, placement, services.patch, *services.lanes, *services.playlist,
                               services.actions, services.selection, services.selectedCables);
    if (result.inserted)
        showArea(result.graphArea);
}

void Rack::importFragmentFile(juce::Point<int> canvasPoint)
{
    services.importFragmentFile(canvasPoint);
}

void Rack::importFragmentFrom(const juce::File& file, juce::Point<int> canvasPoint)
{
    auto context = services;
    // The import runs on a copy of the record so that this canvas shows the result, whatever
    // canvas the shared record names.
    context.canvas = this;
    context.importFragmentFrom(file, canvasPoint);
}

void Rack::nudgeSelection(int dx, int dy)
{
    // Goes through the same steps as a drag: begin takes the selected modules and nodes, moveBy
    // shifts them and yields what the cable routes are updated from, and finish hands over the
    // action, or null when there is nothing to perform.
    DragSet dragSet(*this);
    const auto ids = getSelectionInLevel();
    dragSet.begin({ids.begin(), ids.end()}, DragSet::nodesToMove(*this), 0);
    cables->updateRoutesOf(dragSet.moveBy(dx, dy));
    if (auto action = dragSet.finish())
        services.actions.performAction(action, true);
    triggerLayoutUpdate();
}

void Rack::autoRouteCables(const std::set<patch::CableId>& toRoute)
{
    services.autoRouteCables(toRoute);
}
