/*
 * Builds the actions for adding one module and for deleting a selection, without performing them.
 * Creation settles the position, name and panel display while building and passes the last two on
 * as initialisers. Deletion gathers the chosen modules with their contents, then adds the removals
 * in a fixed order: cables, mappings, lanes, playlist columns, modules. Both work from the state
 * at the time of the call, so the action should be performed before that state changes.
 */
#include "library/ModuleActions.h"

#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/FragmentImport.h"
#include "library/FreeSpot.h"
#include "library/LaneActions.h"
#include "mappings/ControllerMappings.h"
#include "mappings/MappingActions.h"
#include "mappings/base/SinkProvider.h"
#include "mappings/base/SourceProvider.h"
#include "patch/operators/Initialiser.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorList.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patch/operators/UniqueName.h"
#include "patterns/Playlist.h"

#include <vector>

namespace module
{
namespace
{

// Collects depth first, a macro before its contents; a null child list ends the descent.
void collectWithContents(Operator& op, std::vector<Operator*>& collected)
{
    collected.push_back(&op);

    if (auto* children = op.getChildren())
        for (int i = 0; i < children->size(); ++i)
            collectWithContents(*children->get(i), collected);
}

// Gathers the owner ids of the modules first, then checks both tags of each mapping against them.
// One matching end is enough, so a mapping from a deleted module to a remaining one is found too.
std::set<int> findOwnedMappings(const ControllerMappings& mappings, const std::vector<Operator*>& modules)
{
    // Kept apart so that a sink's owner id is compared only with sink tags, and a source's only
    // with source tags.
    std::set<juce::String> sinkOwners, sourceOwners;

    for (auto* op : modules)
    {
        if (auto* provider = op->getSinkProvider())
            sinkOwners.insert(provider->getOwnerId());
        if (auto* provider = op->getSourceProvider())
            sourceOwners.insert(provider->getOwnerId());
    }

    std::set<int> indexes;

    for (int i = 0; i < mappings.getNumMappings(); ++i)
    {
        auto* mapping = mappings.getMapping(i);
        if (sinkOwners.count(mapping->getSinkTag().getString("OwnerId")) != 0 ||
            sourceOwners.count(mapping->getSourceTag().getString("OwnerId")) != 0)
            indexes.insert(i);
    }

    return indexes;
}

} // namespace

std::shared_ptr<AbstractAction> makeCreateModuleAction(int newId, operators::TypeId type, Patch& patch,
                                                       int parentId, const Placement& placement,
                                                       std::shared_ptr<const Initialiser> initialiser)
{
    auto position = juce::Point<int>(placement.graphX, placement.graphY);

    // The free spot is sought with the type's default width but a height of 30 for each type.
    if (!placement.hasGraphPosition)
        position =
            findFreeGraphSpot(patch, parentId, {10, 10, operators::getDefaultGraphSize(type).width, 30})
                .getPosition();

    auto initialisers = std::make_shared<CompoundInitialiser>();

    if (initialiser != nullptr)
        initialisers->add(std::move(initialiser));

    // The name is made unique against the patch as it is now, not as it is when the action runs.
    if (operators::isStepSequencer(type))
        initialisers->add(makeNameInitialiser(operators::makeUniqueName(type, patch)));

    if (placement.onPanel)
        initialisers->add(makeShowOnPanelInitialiser({placement.panelX, placement.panelY}));

    return makeNotifyAction(
        patch, makeAddModuleAction(patch, newId, type, parentId, -1, position.x, position.y, initialisers));
}

std::shared_ptr<CompoundAction> makeDeleteModulesAction(Patch& patch, arrange::Lanes& lanes,
                                                        pattern::Playlist& playlist,
                                                        ControllerMappings& mappings, int parentId,
                                                        const std::set<int>& selected,
                                                        const std::set<patch::CableId>& selectedCables)
{
    // chosen receives the delete actions, while collected also holds the contents and drives the
    // search for cables, mappings, lanes and columns. Without it a sequencer inside a deleted
    // macro would get no lane removal.
    std::vector<Operator*> collected, chosen;
    auto& level = patch.getOperatorsIn(parentId);

    for (int i = 0; i < level.size(); ++i)
        if (selected.count(level.get(i)->getId()) != 0)
        {
            chosen.push_back(level.get(i));
            collectWithContents(*level.get(i), collected);
        }

    auto answer = std::make_shared<CompoundAction>();
    // Lets each cable be removed once: a cable between two deleted modules is met from both ends
    // and may be selected as well.
    std::set<patch::CableId> removed;

    for (const auto& drawn : selectedCables)
    {
        // Converted before the insert, so that a selected cable is recognised when the loop over
        // the patch's cables meets it again.
        const auto cable = patch.toModuleForm(drawn);
        if (removed.insert(cable).second)
            answer->add(makeRemoveCableAction(patch, cable));
    }

    // The insert stands last in the condition, so only cables that touch the module are marked as
    // removed.
    for (auto* op : collected)
        for (const auto& cable : patch.getCables())
            if ((cable.getSourceId() == op->getId() || cable.getDestinationId() == op->getId()) &&
                removed.insert(cable).second)
                answer->add(makeRemoveCableAction(patch, cable));

    for (int index : findOwnedMappings(mappings, collected))
        answer->add(mappings.makeRemoveAction(index));

    auto laneEdits = std::make_shared<CompoundAction>();
    for (auto* op : collected)
        if (lanes.findLane(arrange::Lane::sequencerLane, op->getId()) != nullptr)
            laneEdits->add(makeDeleteLaneAction(lanes, arrange::Lane::sequencerLane, op->getId()));

    // An empty compound is left out, so no lane notification is added when no lane goes.
    if (laneEdits->size() > 0)
        answer->add(makeNotifyAction(lanes, laneEdits));

    auto playlistEdits = std::make_shared<CompoundAction>();
    for (auto* op : collected)
    {
        if (!playlist.containsColumn(op->getId()))
            continue;

        playlistEdits->add(playlist.makeRemoveColumnAction(op->getId()));

        // Cell mappings go with their column, inside the same playlist notification.
        if (auto cellMappings = controller::makeRemoveCellMappingsAction(mappings, op->getId());
            cellMappings->size() > 0)
            playlistEdits->add(cellMappings);
    }

    if (playlistEdits->size() > 0)
        answer->add(makeNotifyAction(playlist, playlistEdits));

    // A macro's deletion takes its contents along and brings them back on undo.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        answer->add(makeDeleteModuleAction(patch, (*it)->getId()));

    return answer;
}

} // namespace module
