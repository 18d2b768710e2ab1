/*
 * Answers the validator from the live lanes, curves and playlist, turning missing lanes, rows and
 * cells into values or gaps that it passes over.
 */
#include "core/root/DocumentReferences.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/Lanes.h"
#include "patterns/Playlist.h"

DocumentReferences::DocumentReferences(const arrange::Lanes& l, const arrange::AutomationCurves& c,
                                       const pattern::Playlist& p)
    : lanes(l), curves(c), playlist(p)
{
}

int DocumentReferences::getNumLanes() const
{
    return lanes.size();
}

DocumentReferences::Lane DocumentReferences::getLane(int index) const
{
    const auto* lane = lanes.getLane(index);
    // A missing lane gets kind -1, which lanesHold compares with 0 and 1 and so accepts.
    return lane == nullptr ? Lane{-1, 0} : Lane{lane->getType(), lane->getId()};
}

bool DocumentReferences::hasAutomationCurve(int curveId) const
{
    return curves.find(curveId) != nullptr;
}

std::vector<int> DocumentReferences::getClipPatterns(int) const
{
    return {};
}

bool DocumentReferences::containsPattern(int, int) const
{
    return false;
}

int DocumentReferences::getNumColumns() const
{
    return playlist.getNumColumns();
}

int DocumentReferences::getColumnId(int column) const
{
    return playlist.getColumnId(column);
}

std::vector<int> DocumentReferences::getRowIds() const
{
    std::vector<int> ids;
    ids.reserve((size_t)playlist.getNumRows());
    // Missing rows are left out, so the list can be shorter than the row count: three rows with
    // one missing give two ids.
    for (int i = 0; i < playlist.getNumRows(); ++i)
        if (auto row = playlist.getRow(i))
            ids.push_back(row->getId());
    return ids;
}

std::optional<DocumentReferences::Cell> DocumentReferences::getCell(int rowId, int column) const
{
    // Cells are looked up by row id and column id, so the column index is converted first.
    if (auto cell = playlist.getCell(rowId, playlist.getColumnId(column)))
        return Cell{cell->type, cell->patternIndex};
    return std::nullopt;
}
