#pragma once

#include "core/presets/TavPresetValidator.h"

namespace arrange
{
class AutomationCurves;
class Lanes;
} // namespace arrange
class Patch;
namespace pattern
{
class Playlist;
}

/**
    What the preset validator reads of the arrangement lanes, the automation
    curves and the playlist of one processor core. Nothing is owned; the
    sections must outlive it. Message thread, reads only.

    The patterns and clips of a sequencer are those of the step sequencer
    operator with that id in the patch; an id that names none has neither.
*/
class DocumentReferences : public preset::TavPresetValidator::References
{
public:
    DocumentReferences(const arrange::Lanes& lanes, const arrange::AutomationCurves& curves,
                       const pattern::Playlist& playlist, const Patch& patch);

    int getNumLanes() const override;
    Lane getLane(int index) const override;
    bool hasAutomationCurve(int curveId) const override;
    std::vector<int> getClipPatterns(int sequencerId) const override;
    bool containsPattern(int sequencerId, int pattern) const override;
    int getNumColumns() const override;
    int getColumnId(int column) const override;
    std::vector<int> getRowIds() const override;
    std::optional<Cell> getCell(int rowId, int column) const override;

private:
    const arrange::Lanes& lanes;
    const arrange::AutomationCurves& curves;
    const pattern::Playlist& playlist;
    const Patch& patch;
};
