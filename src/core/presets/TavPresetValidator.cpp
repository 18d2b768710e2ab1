/*
 * Walks the loaded document by id and stops at the first reference that leads nowhere. validate
 * checks the open macro level against the patch, then the lanes, then the playlist, the last two
 * through the borrowed References. Nothing is cached, so a repeated call reads the document
 * afresh.
 */
#include "core/presets/TavPresetValidator.h"

#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/settings/RackSettings.h"
#include "values/attributes/PatchLookup.h"

namespace preset
{
TavPresetValidator::TavPresetValidator(const PatchLookup& p, const RackSettings& rack, const References* refs)
    : patch(p), rackSettings(rack), references(refs)
{
}

bool TavPresetValidator::isStepSequencer(int typeId) noexcept
{
    return operators::isStepSequencer(typeId);
}

bool TavPresetValidator::validate()
{
    // Layer 0 needs no lookup; layer 7, say, passes only if operator 7 has type 14.
    const auto layer = rackSettings.getLayer();
    if (layer != 0 && patch.getTypeId(layer) != macroType)
        return false;

    return references == nullptr || (lanesHold() && playlistHolds());
}

bool TavPresetValidator::lanesHold() const
{
    for (int i = 0; i < references->getNumLanes(); ++i)
    {
        const auto lane = references->getLane(i);

        // Kinds other than 0 and 1, such as the -1 standing for a missing lane, are passed over.
        if (lane.kind == 0)
        {
            if (!isStepSequencer(patch.getTypeId(lane.targetId)))
                return false;

            for (auto pattern : references->getClipPatterns(lane.targetId))
                if (!references->containsPattern(lane.targetId, pattern))
                    return false;
        }
        else if (lane.kind == 1 && !references->hasAutomationCurve(lane.targetId))
        {
            return false;
        }
    }
    return true;
}

bool TavPresetValidator::playlistHolds() const
{
    const auto rows = references->getRowIds();

    for (int column = 0; column < references->getNumColumns(); ++column)
    {
        // The column's key is checked even when none of its cells is filled.
        const auto sequencer = references->getColumnId(column);
        if (!isStepSequencer(patch.getTypeId(sequencer)))
            return false;

        for (auto row : rows)
            if (auto cell = references->getCell(row, column))
                if (cell->type == 0 && !references->containsPattern(sequencer, cell->pattern))
                    return false;
    }
    return true;
}
} // namespace preset
