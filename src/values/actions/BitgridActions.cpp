/*
 * Builds undoable cell edits and resizes for a bit grid. Both kinds of action copy the bits,
 * change the copy, commit it and then notify. Old cell values are not stored separately: a change
 * records the value to set, and undo writes its opposite. Cells lost in a resize use the same
 * record with the value false, so the merging of lists and the bounds check serve both actions.
 */
#include "values/actions/BitgridActions.h"

#include <algorithm>

namespace attr
{

namespace
{

// Needed because the grid may have other dimensions when an action runs than when its cells were
// listed.
bool inside(const Bitgrid::Buffer& buffer, const CellChange& cell)
{
    return cell.row >= 0 && cell.column >= 0 && cell.row < buffer.numRows && cell.column < buffer.numColumns;
}

// A later change of a cell that this list sets to the opposite value cancels both.
void mergeChanges(std::vector<CellChange>& into, const std::vector<CellChange>& later)
{
    for (auto& change : later)
    {
        // Setting (1, 2) to true and later to false finds the first entry here and removes it,
        // leaving no change for that cell. A repeat with the same value does not match and is
        // appended, which is harmless as it writes the same bit again.
        auto opposite = std::find_if(into.begin(), into.end(),
                                     [&](const CellChange& c) {
                                         return c.row == change.row && c.column == change.column &&
                                                c.value != change.value;
                                     });

        if (opposite != into.end())
            into.erase(opposite);
        else
            into.push_back(change);
    }
}

class SetBitsAction : public MeldableAction
{
public:
    // The listed cells should hold the opposite of their new value beforehand. Undo inverts the
    // list, so a cell that already had the value would end up flipped.
    SetBitsAction(std::shared_ptr<Accessor<Bitgrid>> a, std::vector<CellChange> c)
        : accessor(std::move(a)), changes(std::move(c))
    {
    }

    bool perform() override { return apply(false); }
    bool undo() override { return apply(true); }

    bool canMeldWith(const MeldableAction* later) const override
    {
        // Only edits of the same grid object may meld, as the cell coordinates mean nothing on
        // another grid.
        auto* other = dynamic_cast<const SetBitsAction*>(later);
        return other != nullptr && other->accessor->get() == accessor->get();
    }

    void meldWith(const MeldableAction* later) override
    {
        mergeChanges(changes, static_cast<const SetBitsAction&>(*later).changes);
    }

private:
    bool apply(bool opposite)
    {
        auto& grid = *accessor->get();
        auto copy = grid.copyBits();

        // An empty list, for example after melding cancelled everything, still commits and
        // notifies with the bits unchanged.
        for (auto& change : changes)
            if (inside(*copy, change))
                copy->set(change.row, change.column, opposite ? !change.value : change.value);

        grid.commit(*copy);
        grid.notifyChanged();
        return true;
    }

    std::shared_ptr<Accessor<Bitgrid>> accessor;
    std::vector<CellChange> changes;
};

class SetDimensionsAction : public MeldableAction
{
public:
    // The lowest dimensions start as the smaller of old and new, taken separately for rows and
    // columns, and melding can only lower them.
    SetDimensionsAction(std::shared_ptr<Accessor<Bitgrid>> a, int oldR, int oldC, int newR, int newC,
                        std::vector<CellChange> lost)
        : accessor(std::move(a)), oldRows(oldR), oldColumns(oldC), newRows(newR), newColumns(newC),
          lowestRows(std::min(oldR, newR)), lowestColumns(std::min(oldC, newC)), lostCells(std::move(lost))
    {
    }

    bool perform() override
    {
        auto& grid = *accessor->get();
        auto copy = grid.copyBits();
        // A melded shrink-then-grow left clear cells past the smallest dimensions; redo must give them again.
        copy->resize(lowestRows, lowestColumns);
        // Example: 8 by 8 made 4 by 8 and then 8 by 8 again has 4 as its lowest row count. Redo
        // cuts to 4 rows before growing, so rows 4 to 7 come back clear.
        copy->resize(newRows, newColumns);
        grid.commit(*copy);
        grid.notifyChanged();
        return true;
    }

    bool undo() override
    {
        auto& grid = *accessor->get();
        auto copy = grid.copyBits();
        // Restore the old dimensions first; otherwise the lost cells would still be outside and
        // the check below would skip them.
        copy->resize(oldRows, oldColumns);

        // Lost cells are recorded with the value false: undo sets the opposite.
        for (auto& cell : lostCells)
            if (inside(*copy, cell))
                copy->set(cell.row, cell.column, !cell.value);

        grid.commit(*copy);
        grid.notifyChanged();
        return true;
    }

    bool canMeldWith(const MeldableAction* later) const override
    {
        auto* other = dynamic_cast<const SetDimensionsAction*>(later);
        return other != nullptr && other->accessor->get() == accessor->get();
    }

    void meldWith(const MeldableAction* later) override
    {
        auto& other = static_cast<const SetDimensionsAction&>(*later);
        // The old dimensions stay untouched, so undo goes back to before the first resize of the
        // gesture.
        newRows = other.newRows;
        newColumns = other.newColumns;
        lowestRows = std::min(lowestRows, other.lowestRows);
        lowestColumns = std::min(lowestColumns, other.lowestColumns);
        // Lost cells all carry the value false, so no two of them cancel and this call simply
        // appends.
        mergeChanges(lostCells, other.lostCells);
    }

private:
    std::shared_ptr<Accessor<Bitgrid>> accessor;
    std::int32_t oldRows, oldColumns, newRows, newColumns;
    std::int32_t lowestRows, lowestColumns;
    std::vector<CellChange> lostCells;
};

} // namespace

std::shared_ptr<MeldableAction> makeSetBitsAction(std::shared_ptr<Accessor<Bitgrid>> accessor,
                                                  std::vector<CellChange> changes)
{
    return std::make_shared<SetBitsAction>(std::move(accessor), std::move(changes));
}

std::shared_ptr<MeldableAction> makeSetDimensionsAction(std::shared_ptr<Accessor<Bitgrid>> accessor,
                                                        int newRows, int newColumns)
{
    newRows = std::clamp(newRows, 0, Bitgrid::maxDimension);
    newColumns = std::clamp(newColumns, 0, Bitgrid::maxDimension);
    // Rows win over columns when the area is too large. If maxCells were 100, then 30 rows by 10
    // columns would become 30 by 3, as 100 / 30 rounds down. The product is formed in 64 bits so
    // that it cannot overflow an int.
    if (std::int64_t(newRows) * newColumns > Bitgrid::maxCells)
        newColumns = static_cast<int>(Bitgrid::maxCells / std::max(1, newRows));

    auto copy = accessor->get()->copyBits();
    auto oldRows = copy->numRows;
    auto oldColumns = copy->numColumns;
    std::vector<CellChange> lost;

    // First the columns cut off on the right, over the full old height. Only set cells are kept,
    // since regrown cells are clear anyway.
    for (int r = 0; r < oldRows; ++r)
        for (int c = newColumns; c < oldColumns; ++c)
            if (copy->get(r, c))
                lost.push_back({r, c, false});

    // Then the rows cut off below, limited to columns the first loop did not visit, so the corner
    // is not listed twice. From 4 by 4 to 2 by 3 the loops visit 4 and 6 cells, leaving the 6 that
    // remain. The min stops reads past the old width when columns grow.
    for (int r = newRows; r < oldRows; ++r)
        for (int c = 0; c < std::min(newColumns, oldColumns); ++c)
            if (copy->get(r, c))
                lost.push_back({r, c, false});

    return std::make_shared<SetDimensionsAction>(std::move(accessor), oldRows, oldColumns, newRows,
                                                 newColumns, std::move(lost));
}

} // namespace attr
