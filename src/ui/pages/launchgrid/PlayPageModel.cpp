/*
 * Answers the grid's questions from the playlist, and turns to the patch for a column's operator,
 * its enabled switch and its patterns. Only the two references are kept, so each call sees the
 * current state. Copying expands scenes into their cells and lets addPattern attach the pattern
 * contents; a drop is filtered by column in acceptedCells, which canAccept reuses.
 */
#include "ui/pages/launchgrid/PlayPageModel.h"

#include "mappings/sinks/PlaySinkProvider.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patterns/Pattern.h"
#include "patterns/Patterns.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "values/attributes/PodAttrBase.h"

#include <typeinfo>

namespace ui
{

PlayPageModel::PlayPageModel(pattern::Playlist& p, Patch& pt) : playlist(p), patch(pt)
{
    playlist.addListener(this);
}

PlayPageModel::~PlayPageModel()
{
    playlist.removeListener(this);
}

int PlayPageModel::getNumColumns()
{
    return playlist.getNumColumns();
}

Operator* PlayPageModel::getColumnOperator(int index)
{
    return patch.findOperator(playlist.getColumnId(index));
}

int PlayPageModel::getColumnSize(int columnId)
{
    return playlist.getColumnSize(columnId);
}

bool PlayPageModel::isColumnEnabled(int columnId)
{
    if (!playlist.containsColumn(columnId))
        return false;

    auto* op = patch.findOperator(columnId);

    if (op == nullptr)
        return false;

    // The cast gives null both for a missing attribute and for one of another type, so either case
    // ends in the throw below.
    auto* enabled = dynamic_cast<AttrBool*>(op->findPersistable("enabled"));

    if (enabled == nullptr)
        throw std::bad_cast();

    return enabled->getValue();
}

int PlayPageModel::getNumRows()
{
    return playlist.getNumRows();
}

int PlayPageModel::getRowId(int index)
{
    auto row = playlist.getRow(index);
    return row != nullptr ? row->getId() : 0;
}

int PlayPageModel::getRowSize(int rowId)
{
    auto row = playlist.findRow(rowId);
    return row != nullptr ? row->getSize() : pattern::PLRow::defaultSize;
}

std::shared_ptr<pattern::PLRow> PlayPageModel::getRow(int rowId)
{
    return playlist.findRow(rowId);
}

std::optional<PlaylistCell> PlayPageModel::getCell(int rowId, int columnId)
{
    return playlist.getCell(rowId, columnId);
}

std::vector<pattern::CellUpdate> PlayPageModel::acceptedCells(const pattern::ClipSet& clips)
{
    std::vector<pattern::CellUpdate> accepted;

    // The column id alone decides; the clip's row, type and pattern are not looked at.
    for (const auto& clip : clips.cells)
        if (playlist.containsColumn(clip.module))
            accepted.push_back(clip);

    return accepted;
}

pattern::ClipSet PlayPageModel::copyCells(int rowId, int, const std::set<pattern::CellId>& cells)
{
    // Whole scenes take every column's cell along, and the single cells beside them are left out.
    std::set<pattern::CellId> chosen;

    // Column -1 stands for the scene itself. With columns 7 and 9, the cell (4, -1) grows into (4,
    // -1), (4, 7) and (4, 9); the set absorbs cells that were selected as well.
    for (const auto& cell : cells)
        if (cell.column == -1)
        {
            chosen.insert(cell);

            for (auto columnId : playlist.getColumnIds())
                chosen.insert({cell.row, columnId});
        }

    if (chosen.empty())
        chosen = cells;

    // Offsets count positions in the playlist, not row ids, which need not be consecutive. A cell
    // at position 5 copied with a reference at position 2 gets offset 3; a row that is not found
    // counts as position 0.
    const auto reference = playlist.indexOfRow(rowId).value_or(0);
    pattern::ClipSet clips;

    for (const auto& cell : chosen)
    {
        pattern::CellUpdate clip;
        clip.module = cell.column;

        if (cell.column == -1)
        {
            clip.type = pattern::CellUpdate::group;
            clip.pattern = 0;

            // When the scene is not found, the group clip is still made, with its name and colour
            // left at their defaults.
            if (auto scene = playlist.findRow(cell.row))
            {
                clip.name = scene->getName();
                clip.colour = scene->getColour();
            }
        }
        else
        {
            const auto content = playlist.getCell(cell.row, cell.column);

            // A cell the playlist has no content for yields no clip at all, unlike a stop cell,
            // which is copied with its type.
            if (!content)
                continue;

            clip.type = content->type;
            clip.pattern = content->patternIndex;

            if (content->type == PlaylistCell::pattern)
                addPattern(clip, cell.column);
        }

        clip.sourceRow = cell.row;
        clip.rowOffset = playlist.indexOfRow(cell.row).value_or(0) - reference;
        clips.cells.push_back(std::move(clip));
    }

    return clips;
}

// Expects clip.pattern to be set already. When the operator is gone, is no sequencer, or has no
// such pattern, the clip keeps its index and goes out without type and state text.
void PlayPageModel::addPattern(pattern::CellUpdate& clip, int columnId) const
{
    auto* sequencer = dynamic_cast<pattern::RtPlaylist::Sequencer*>(patch.findOperator(columnId));
    auto* patterns = sequencer != nullptr ? sequencer->getPatterns() : nullptr;

    if (auto* source = patterns != nullptr ? patterns->find(clip.pattern) : nullptr)
    {
        clip.patternType = source->getTypeName();
        clip.patternData = source->toStateText();
    }
}

bool PlayPageModel::canAccept(const pattern::ClipSet& clips)
{
    return !acceptedCells(clips).empty();
}

controller::Tag PlayPageModel::makeTag(int rowId, int columnId)
{
    return columnId == -1 ? controller::makeSceneTag(rowId) : controller::makeCellTag(rowId, columnId);
}

std::optional<pattern::CellId> PlayPageModel::parseTag(const controller::Tag& tag)
{
    const auto cell = controller::parseCellTag(tag);

    // A mapping can outlive its row or column, so the parsed ids are checked against the playlist
    // before the grid gets them.
    if (cell && playlist.containsRow(cell->row) && playlist.containsColumn(cell->column))
        return cell;

    return std::nullopt;
}

} // namespace ui
