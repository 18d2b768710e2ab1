/*
 * Carries one mouse drag from start to undo step. begin records the start bounds of the boxes and
 * the start points of the cable nodes, moveBy places everything at start plus offset as often as
 * the pointer moves, and finish compares the end with the recorded start to build the action. The
 * start values stay fixed during the drag, so begin must come first and the steps never add up
 * rounding. Boxes and routes on the canvas are shifted by the canvas offset against the stored
 * values, so the offset is subtracted on each way into the patch.
 */
#include "ui/pages/graph/DragSet.h"

#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/ToolRules.h"
#include "values/actions/SetAreaAction.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

namespace
{

const juce::Point<int> offset(rack::canvasOffset, rack::canvasOffset);

// Drops the first and last route points, the cable's ends, and keeps the bends between them: a
// route of 5 points gives 3. Writing the test as i + 1 < size also keeps an empty route from
// wrapping the unsigned size around.
patch::CableConfig::Points innerPointsInPatch(const std::vector<juce::Point<int>>& route)
{
    patch::CableConfig::Points points;
    for (size_t i = 1; i + 1 < route.size(); ++i)
        points.push_back(route[i] - offset);
    return points;
}

} // namespace

std::vector<DragSet::Node> DragSet::nodesToMove(Rack& rack)
{
    auto& services = rack.getServices();
    std::vector<Node> nodes;
    for (const auto& node : services.selectedCables.getNodes())
        nodes.push_back(node);
    if (services.settings.getCableEditMode() == 0)
        for (const auto& cable : services.selectedCables.getCables())
        {
            const auto moduleForm = services.patch.toModuleForm(cable);
            // The count check comes first so that a selected cable the patch no longer holds is
            // skipped before its config is asked for.
            if (services.patch.getCables().count(moduleForm) == 0)
                continue;
            const auto& config = services.patch.getCableConfig(moduleForm);
            if (!config.isAutomatic())
                for (int i = 0; i < (int)config.getPointsRef().size(); ++i)
                    nodes.push_back({cable, i + 1});
        }
    return nodes;
}

DragSet::DragSet(Rack& rack) : rack(rack) {}

void DragSet::begin(const std::set<int>& moduleIds, const std::vector<Node>& nodes, int resizeMode)
{
    active = true;
    mode = resizeMode;
    modules.clear();
    cables.clear();
    announce.clear();

    // Ids without a box on the canvas are dropped here, so the later steps work on boxes that
    // existed at the start.
    for (int id : moduleIds)
        if (auto* box = rack.findModule(id))
            modules[id] = box->getBounds();

    auto& patch = rack.getServices().patch;
    const auto& comps = rack.getCableNest().getCables();
    for (const auto& [cable, index] : nodes)
    {
        auto comp = comps.find(cable);
        // Only inner points can be dragged. On a route of 5 points the indexes 1 to 3 pass, while
        // 0 and 4 are the ends, which follow their modules.
        if (comp == comps.end() || index <= 0 || index + 1 >= (int)comp->second->getPoints().size())
            continue;
        const auto point = comp->second->getPoints()[(size_t)index];
        // A further node of a cable already entered joins its entry. The start points and the
        // automatic flag must be taken once, before the config is changed below.
        if (auto entry = cables.find(cable); entry != cables.end())
        {
            entry->second.nodes.push_back({index, point});
            continue;
        }
        auto& config = patch.getCableConfig(patch.toModuleForm(cable));
        CableEntry entry;
        entry.startPoints = config.getPoints();
        if (config.isAutomatic())
        {
            // This test needs the modules map, which is why the boxes are collected before the
            // nodes. The cable stays automatic and gets no entry, but the last loop still
            // announces it.
            if (modules.count(cable.getSourceId()) != 0 || modules.count(cable.getDestinationId()) != 0)
                continue;
            // The live config turns manual at once, before moveBy writes points into it. The start
            // points are emptied so that finish records a change from no manual points to the
            // dragged ones.
            config.setAutomatic(false);
            entry.startPoints.clear();
            entry.wasAutomatic = true;
        }
        entry.nodes.push_back({index, point});
        cables[cable] = std::move(entry);
        announce.insert(cable);
    }

    // Cables attached to a moving box are announced too, even when none of their own nodes are
    // dragged.
    for (const auto& [cable, comp] : comps)
        if (modules.count(cable.getSourceId()) != 0 || modules.count(cable.getDestinationId()) != 0)
            announce.insert(cable);
}

// Takes the total offset since begin, not the step since the last call: calls with 5 and then 8
// leave a node 8 from its start.
std::set<int> DragSet::moveBy(int dx, int dy)
{
    std::set<int> moved;
    auto& settings = rack.getServices().settings;
    for (const auto& [id, start] : modules)
    {
        auto* box = rack.findModule(id);
        if (box == nullptr)
            continue;
        const auto limits = rack::tools::limitsFor(settings, box->getOperator().kindFlags());
        const auto bounds = rack::toCanvas(
            rack::tools::dragBounds(start - offset, dx, dy, mode, limits, settings.isSnapToGrid()));
        // The comparison is with the current bounds, not the start, so a call that changes nothing
        // repaints nothing and leaves the id out of the result.
        if (bounds != box->getBounds())
        {
            // Both the old and the new area need a repaint, the old one before setBounds replaces
            // the bounds it is computed from.
            rack.repaint(rack::repaintAreaAround(box->getBounds()));
            box->setBounds(bounds);
            rack.repaint(rack::repaintAreaAround(bounds));
            moved.insert(id);
        }
    }

    auto& patch = rack.getServices().patch;
    const auto& comps = rack.getCableNest().getCables();
    for (auto& [cable, entry] : cables)
    {
        auto comp = comps.find(cable);
        if (comp == comps.end())
            continue;
        auto points = comp->second->getPoints();
        // The route may have fewer points than at the start of the drag, so an index past its end
        // is skipped.
        for (const auto& [index, start] : entry.nodes)
            if (index < (int)points.size())
                points[(size_t)index] = start + juce::Point<int>(dx, dy);
        // The stored route follows live, so that a route update during the drag keeps the nodes.
        patch.getCableConfig(patch.toModuleForm(cable)).setPoints(innerPointsInPatch(points));
        comp->second->setPoints(points);
    }
    return moved;
}

std::shared_ptr<AbstractAction> DragSet::finish()
{
    active = false;
    auto& services = rack.getServices();
    auto& patch = services.patch;

    auto moduleEdits = std::make_shared<CompoundAction>();
    for (const auto& [id, start] : modules)
    {
        auto* box = rack.findModule(id);
        if (box == nullptr || box->getBounds() == start)
            continue;
        const OperatorAttributeAccessorFactory accessors(patch, id);
        std::shared_ptr<const Accessor<AreaAttribute>> accessor =
            accessors.create<AreaAttribute>("graphBounds");
        // Both rectangles go back to patch coordinates, and the start is kept as the value to
        // return to.
        moduleEdits->add(makeSetAreaAction(accessor, start - offset, box->getBounds() - offset));
    }

    auto cableEdits = std::make_shared<CompoundAction>();
    const auto& comps = rack.getCableNest().getCables();
    for (const auto& [cable, entry] : cables)
    {
        auto comp = comps.find(cable);
        if (comp == comps.end())
            continue;
        auto accessor = patch::cableConfigAccessor(patch.toModuleForm(cable), patch);
        const auto points = innerPointsInPatch(comp->second->getPoints());
        // The switch to manual is added even if the points end up equal, because begin has already
        // changed the live config.
        if (entry.wasAutomatic)
            cableEdits->add(patch::CableConfig::makeSetCableAuto(accessor, false));
        if (points != entry.startPoints)
            cableEdits->add(
                patch::CableConfig::makeSetCableManualPoints(accessor, entry.startPoints, points));
    }

    auto result = std::make_shared<CompoundAction>();
    // Empty compounds are left out, so a drag that came back to its start yields size 0 and null
    // below.
    if (moduleEdits->size() > 0)
        result->add(makeNotifyAction(patch, moduleEdits));
    if (cableEdits->size() > 0)
        result->add(cableEdits);
    modules.clear();
    cables.clear();
    if (result->size() == 0)
        return nullptr;
    if (announce.empty())
        return result;
    std::vector<patch::CableId> ids(announce.begin(), announce.end());
    // The wrapper encloses module and cable edits together and gets the ids of every cable
    // gathered in begin, including those attached to moved boxes.
    return patch::CableConfig::makeNotifyWrapper(services.cableEvents, ids, result);
}
