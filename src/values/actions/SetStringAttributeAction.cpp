/*
 * Spreads one text from an inlet over the patch cables to the arguments it feeds. The cables are
 * walked depth first to gather targets, which are then sorted and stripped of duplicates. Each
 * remaining target whose text differs becomes one child action. Nothing is written here; the
 * changes happen when the compound is performed.
 */
#include "values/actions/SetStringAttributeAction.h"

#include "values/attributes/AttrString.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/actions/SetValueAction.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace
{

constexpr int macroDataInletTypeId = 15;

using Target = std::pair<int, juce::String>;

void collectTargets(int sourceId, const PatchLookup& patch, std::set<int>& visited,
                    std::vector<Target>& targets)
{
    // Inlet modules can be wired into a loop; each is followed once.
    if (!visited.insert(sourceId).second)
        return;

    for (auto& end : patch.getCableDestinations(sourceId))
    {
        // A destination without an argument name is neither recorded nor followed further.
        auto argument = patch.findArgumentName(end.operatorId, end.pinKey);
        if (!argument)
            continue;

        targets.emplace_back(end.operatorId, *argument);

        // A further inlet is itself recorded as a target before its own cables are followed.
        if (patch.getTypeId(end.operatorId) == macroDataInletTypeId)
            collectTargets(end.operatorId, patch, visited, targets);
    }
}

} // namespace

std::unique_ptr<CompoundAction> makeSetStringAttributeAction(int inletOperatorId, const juce::String& text,
                                                             const PatchLookup& patch)
{
    std::vector<Target> targets;
    std::set<int> visited;
    collectTargets(inletOperatorId, patch, visited, targets);

    // Two inlets can feed the same argument, and std::unique drops only neighbouring equals, so
    // sorting comes first: (7, b), (3, a), (7, b) ends as (3, a), (7, b).
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

    auto compound = std::make_unique<CompoundAction>();

    for (auto& [operatorId, name] : targets)
    {
        std::shared_ptr<const Accessor<AttrString>> accessor =
            OperatorAttributeAccessorFactory(patch, operatorId).create<AttrString>(name);
        // Becomes the old value that undo writes back.
        const auto current = accessor->get()->getValue();

        if (current != text)
            compound->add(std::make_shared<attribute::SetValueAction<AttrString>>(current, text, accessor));
    }

    if (compound->size() == 0)
        return nullptr;

    return compound;
}
