#pragma once

#include "core/TavPresetValidator.h"

namespace arrange
{
class AutomationCurves;
class Lanes;
} // namespace arrange
namespace pattern
{
class Playlist;
}

/**
    What the preset validator reads of the arrangement lanes, the automation
    curves and the playlist of one processor core. Nothing is owned; the
    sections must outlive it. Message thread, reads only.

    No operator offers patterns yet, so a step sequencer is seen with no
    patterns and no clips: a playlist cell naming a pattern is never satisfied.
*/
class DocumentReferences : public preset::TavPresetValidator::References
{
public:
    DocumentReferences(const arrange::Lanes& lanes, const arrange::AutomationCurves& curves,
                       const pattern::Playlist& playlist);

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
};
