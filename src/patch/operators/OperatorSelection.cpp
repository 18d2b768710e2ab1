/*
 * Tracks which operators, cables and cable nodes are selected, and tells listeners when that
 * changes. A change of the operator selection is broadcast to InspectedModule, which looks the
 * operator up and broadcasts in turn if its own answer differs. Removals take another path: both
 * operator classes listen to the patch, and the cable selection listens to the disposer. Most
 * setters compare first, so that setting the same value again notifies nobody.
 */
#include "patch/operators/OperatorSelection.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/operators/Operator.h"
#include "patch/settings/RackSettings.h"

#include <algorithm>
#include <limits>

OperatorSelection::OperatorSelection(Patch& patch) : patch(patch)
{
    patch.addOpCollectionListener(this);
}

OperatorSelection::~OperatorSelection()
{
    patch.removeOpCollectionListener(this);
}

bool OperatorSelection::contains(int id) const
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The order counts: {1, 2} after {2, 1} is a change and is broadcast.
void OperatorSelection::setSelection(const std::vector<int>& newIds)
{
    if (newIds == ids)
        return;

    ids = newIds;
    broadcast();
}

// Moves an id already selected to the end instead of doubling it: adding 3 to {3, 5, 8} gives {5,
// 8, 3}. Broadcasts even when the list ends up the same.
void OperatorSelection::addToSelection(int id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    ids.push_back(id);
    broadcast();
}

void OperatorSelection::remove(int id)
{
    auto last = std::remove(ids.begin(), ids.end(), id);

    if (last == ids.end())
        return;

    ids.erase(last, ids.end());
    broadcast();
}

void OperatorSelection::clear()
{
    if (ids.empty())
        return;

    ids.clear();
    broadcast();
}

// Drops the id without a broadcast; InspectedModule hears of the removal from the patch itself.
void OperatorSelection::operatorRemoved(Operator* op)
{
    ids.erase(std::remove(ids.begin(), ids.end(), op->getId()), ids.end());
}

//==============================================================================
InspectedModule::InspectedModule(Patch& patch, OperatorSelection& selection)
    : patch(patch), selection(selection)
{
    selection.addListener(this);
    patch.addOpCollectionListener(this);
}

// The patch and the selection must both still be alive here, so they have to outlive this object.
InspectedModule::~InspectedModule()
{
    patch.removeOpCollectionListener(this);
    selection.removeListener(this);
}

void InspectedModule::broadcasterChanged(Broadcaster&)
{
    // Exactly one selected id gives an operator: {7} looks up 7, while {} and {7, 9} give null, as
    // does an id the patch cannot find.
    auto* now = selection.size() == 1 ? patch.findOperator(selection.get(0)) : nullptr;

    if (now == inspected)
        return;

    inspected = now;
    broadcast();
}

// Lets go of the raw pointer when its operator leaves the patch, so that it is not left dangling.
void InspectedModule::operatorRemoved(Operator* op)
{
    if (op != inspected)
        return;

    inspected = nullptr;
    broadcast();
}

//==============================================================================
SelectedCables::SelectedCables(Disposer<patch::CableId*>& disposer) : disposer(disposer)
{
    disposer.addListener(this);
}

SelectedCables::~SelectedCables()
{
    disposer.removeListener(this);
}

void SelectedCables::setSelection(const std::set<patch::CableId>& newCables)
{
    if (newCables == cables)
        return;

    cables = newCables;
    broadcast();
}

// Replacing also clears the nodes; adding leaves them alone and broadcasts only if some cable was
// new.
void SelectedCables::selectCables(const std::set<patch::CableId>& newCables, bool replace)
{
    if (replace)
    {
        if (newCables == cables && nodes.empty())
            return;

        cables = newCables;
        nodes.clear();
        broadcast();
        return;
    }

    bool added = false;

    // The insertion stands before the `||`: the other way round, the first new cable would
    // short-circuit the rest and they would not be inserted.
    for (auto& cable : newCables)
        added = cables.insert(cable).second || added;

    if (added)
        broadcast();
}

void SelectedCables::removeCables(const std::vector<patch::CableId>& toRemove)
{
    bool removed = false;

    for (auto& cable : toRemove)
        removed = cables.erase(cable) != 0 || removed;

    if (removed)
        broadcast();
}

void SelectedCables::deselectAllCables()
{
    if (cables.empty())
        return;

    cables.clear();
    broadcast();
}

std::set<int> SelectedCables::getNodesOfCable(const patch::CableId& cable) const
{
    std::set<int> result;

    for (auto& node : nodes)
        if (node.first == cable)
            result.insert(node.second);

    return result;
}

void SelectedCables::setNodes(const std::set<Node>& newNodes)
{
    if (newNodes == nodes)
        return;

    nodes = newNodes;
    broadcast();
}

// Replacing derives the cables from the nodes: nodes 1 and 4 of cable A and node 0 of cable B
// leave exactly A and B selected. Adding changes only the nodes.
void SelectedCables::selectNodes(const std::set<Node>& newNodes, bool replace)
{
    if (replace)
    {
        std::set<patch::CableId> owners;

        for (auto& node : newNodes)
            owners.insert(node.first);

        if (owners == cables && newNodes == nodes)
            return;

        cables = std::move(owners);
        nodes = newNodes;
        broadcast();
        return;
    }

    bool added = false;

    for (auto& node : newNodes)
        added = nodes.insert(node).second || added;

    if (added)
        broadcast();
}

void SelectedCables::removeNodes(const std::vector<Node>& toRemove)
{
    bool removed = false;

    for (auto& node : toRemove)
        removed = nodes.erase(node) != 0 || removed;

    if (removed)
        broadcast();
}

bool SelectedCables::eraseNodesOf(const patch::CableId& cable)
{
    // The set is sorted by cable first, so one cable's nodes lie side by side, and the smallest
    // and largest int enclose them whatever their numbers. No broadcast here: the callers decide,
    // which lets disposing() send one for both sets.
    auto first = nodes.lower_bound({cable, std::numeric_limits<int>::min()});
    auto last = nodes.upper_bound({cable, std::numeric_limits<int>::max()});

    if (first == last)
        return false;

    nodes.erase(first, last);
    return true;
}

void SelectedCables::removeNodesOfCable(const patch::CableId& cable)
{
    if (eraseNodesOf(cable))
        broadcast();
}

void SelectedCables::clearNodes()
{
    if (nodes.empty())
        return;

    nodes.clear();
    broadcast();
}

void SelectedCables::clear()
{
    if (cables.empty() && nodes.empty())
        return;

    cables.clear();
    nodes.clear();
    broadcast();
}

void SelectedCables::disposing(patch::CableId* cable)
{
    // Both erasures run before the test; joined by `||` directly, a removed cable would leave its
    // nodes behind.
    const bool removedCable = cables.erase(*cable) != 0;
    const bool removedNodes = eraseNodesOf(*cable);

    if (removedCable || removedNodes)
        broadcast();
}

//==============================================================================
void locateOperatorInGraph(int id, Patch& patch, RackSettings& rack, OperatorSelection& selection,
                           ActionHandler& actions)
{
    auto* op = patch.findOperator(id);

    if (op == nullptr)
        return;

    // The layer changes only if the operator lies in another one, and goes through the action
    // handler; the selection is set directly. An unknown id has already returned, changing
    // neither.
    if (op->getParentId() != rack.getLayer())
        changeSetting<int>(
            op->getParentId(), [&rack] { return rack.getLayer(); },
            [&rack](int layer) { rack.setLayer(layer); }, actions);

    selection.setSelection({id});
}
