/*
 * Presents one sequencer's patterns as a single-column grid in which row ids are the pattern
 * indices themselves. Copying turns cells into clips that hold a pattern's type name and state
 * text, and a drop keeps just the clips whose type name equals that of these patterns. Tags are
 * made and parsed under the same owner string, so a mapping leads back to its slot.
 */
#include "ui/pages/launchgrid/PatternPaneModel.h"

#include "mappings/base/TargetTags.h"
#include "patch/operators/Operator.h"
#include "patterns/Pattern.h"
#include "patterns/Patterns.h"

namespace ui
{

PatternPaneModel::PatternPaneModel(Operator& s, Patterns& p) : sequencer(s), patterns(p)
{
    patterns.addListener(this);
}

PatternPaneModel::~PatternPaneModel()
{
    patterns.removeListener(this);
}

Operator* PatternPaneModel::getColumnOperator(int index)
{
    return index == 0 ? &sequencer : nullptr;
}

int PatternPaneModel::getNumRows()
{
    // A largest index of 3 gives 5 rows, ids 0 to 4, and row 4 is the free slot.
    return patterns.maxIndex() + 2;
}

std::optional<PlaylistCell> PatternPaneModel::getCell(int rowId, int)
{
    if (patterns.contains(rowId))
        return PlaylistCell{PlaylistCell::pattern, rowId};

    return PlaylistCell{PlaylistCell::stop, 0};
}

std::vector<pattern::CellUpdate> PatternPaneModel::acceptedCells(const pattern::ClipSet& clips)
{
    std::vector<pattern::CellUpdate> accepted;

    // Clips that carry no pattern, such as a copied stop cell, are dropped here.
    for (const auto& clip : clips.cells)
        if (clip.patternType && clip.patternData && *clip.patternType == patterns.getTypeName())
            accepted.push_back(clip);

    return accepted;
}

pattern::ClipSet PatternPaneModel::copyCells(int rowId, int, const std::set<pattern::CellId>& cells)
{
    pattern::ClipSet clips;

    for (const auto& cell : cells)
        if (auto* source = patterns.find(cell.row))
        {
            pattern::CellUpdate clip;
            clip.module = cell.column;
            clip.type = pattern::CellUpdate::clip;
            clip.pattern = cell.row;
            clip.sourceRow = cell.row;
            // Counted from the row passed in: a cell in row 5 copied with rowId 2 gets offset 3.
            clip.rowOffset = cell.row - rowId;
            clip.patternType = source->getTypeName();
            clip.patternData = source->toStateText();
            clips.cells.push_back(std::move(clip));
        }

    return clips;
}

bool PatternPaneModel::canAccept(const pattern::ClipSet& clips)
{
    return !acceptedCells(clips).empty();
}

controller::Tag PatternPaneModel::makeTag(int rowId, int)
{
    return module::makePlayPatternTag(ownerId(), rowId);
}

std::optional<pattern::CellId> PatternPaneModel::parseTag(const controller::Tag& tag)
{
    // The slot need not hold a pattern, so a mapping to an empty slot is still found.
    if (const auto slot = module::matchesPlayPatternTag(ownerId(), tag))
        return pattern::CellId(*slot, sequencer.getId());

    return std::nullopt;
}

juce::String PatternPaneModel::ownerId() const
{
    // The owner under which the sequencer's own sink provider offers its pattern targets.
    return "module-" + juce::String(sequencer.getId());
}

} // namespace ui
