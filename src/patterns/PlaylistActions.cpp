/*
 * Implements the undoable edits of the playlist, each as an object holding a reference to the
 * playlist and the data needed to go both ways. The factory methods at the end only build the
 * action; the playlist changes in perform. What a removal, reorder or cell edit must restore is
 * copied in the constructor, so build the action right before its first perform, with no other
 * edit in between. The removals read the position in perform instead, so their undo relies on an
 * earlier perform. The playlist must outlive its actions.
 */
#include "patterns/Playlist.h"

namespace pattern
{

namespace
{

constexpr int newRowSize = 100;

class InsertRowAction : public AbstractAction
{
public:
    InsertRowAction(Playlist& p, int id, const juce::String& n, juce::Colour c, int i)
        : playlist(p), rowId(id), name(n), colour(c), index(i)
    {
    }

    bool perform() override
    {
        if (playlist.containsRow(rowId))
            return false;

        auto row = std::make_unique<PLRow>(rowId);
        auto* inserted = row.get();
        inserted->setSize(newRowSize);
        playlist.insertRow(std::move(row), index);
        // The raw pointer stays valid after the move because the playlist now owns the same
        // object.
        inserted->setName(name);
        inserted->setColour(colour);
        return true;
    }

    bool undo() override
    {
        if (!playlist.containsRow(rowId))
            return false;

        playlist.removeRow(rowId);
        return true;
    }

private:
    Playlist& playlist;
    const int rowId;
    const juce::String name;
    const juce::Colour colour;
    const int index;
};

class RemoveRowAction : public AbstractAction
{
public:
    RemoveRowAction(Playlist& p, int id) : playlist(p), rowId(id)
    {
        if (auto row = playlist.findRow(rowId))
        {
            size = row->getSize();
            name = row->getName();
            colour = row->getColour();
        }

        // Cells are kept by operator id and not by position, so undo finds the right column even
        // after the columns were reordered; setCell ignores a column that is gone.
        for (int c = 0; c < playlist.getNumColumns(); ++c)
        {
            const auto operatorId = playlist.getColumnId(c);
            if (auto cell = playlist.getCell(rowId, operatorId))
                cells.emplace(operatorId, *cell);
        }
    }

    bool perform() override
    {
        const auto found = playlist.indexOfRow(rowId);
        if (!found)
            return false;

        // Read before the removal, and afresh on each redo. With rows 4, 7, 9, removing 7 stores
        // index 1, and undo inserts before the row now at index 1, giving 4, 7, 9 again.
        index = *found;
        playlist.removeRow(rowId);
        return true;
    }

    bool undo() override
    {
        if (playlist.containsRow(rowId))
            return false;

        // A new object: its property sheet opens at the defaults.
        auto row = std::make_unique<PLRow>(rowId);
        row->setName(name);
        row->setSize(size);
        row->setColour(colour);
        playlist.insertRow(std::move(row), index);

        for (const auto& [operatorId, cell] : cells)
            playlist.setCell(rowId, operatorId, cell);

        return true;
    }

private:
    Playlist& playlist;
    const int rowId;
    int size = newRowSize;
    juce::String name;
    juce::Colour colour;
    std::map<int, PlaylistCell> cells; // operator id -> cell
    int index = 0;
};

class AddColumnAction : public AbstractAction
{
public:
    AddColumnAction(Playlist& p, int id) : playlist(p), operatorId(id) {}

    bool perform() override
    {
        // Refusing here protects undo: removeColumn takes every column with the id, so it would
        // also delete one that was there before.
        if (playlist.containsColumn(operatorId))
            return false;

        playlist.addColumn(operatorId);
        return true;
    }

    bool undo() override
    {
        if (!playlist.containsColumn(operatorId))
            return false;

        playlist.removeColumn(operatorId);
        return true;
    }

private:
    Playlist& playlist;
    const int operatorId;
};

class RemoveColumnAction : public AbstractAction
{
public:
    RemoveColumnAction(Playlist& p, int id) : playlist(p), operatorId(id)
    {
        size = playlist.getColumnSize(operatorId);

        // The index stays in range, so getRow does not return null here. Going by rows leaves out
        // entries under ids that have no row.
        for (int r = 0; r < playlist.getNumRows(); ++r)
        {
            const auto rowId = playlist.getRow(r)->getId();
            if (auto cell = playlist.getCell(rowId, operatorId))
                cells.emplace_back(rowId, *cell);
        }
    }

    bool perform() override
    {
        // Removing a column that is not there would make undo invent one.
        const auto ids = playlist.getColumnIds();
        const auto found = std::find(ids.begin(), ids.end(), operatorId);
        if (found == ids.end())
            return false;

        index = (int)(found - ids.begin());
        playlist.removeColumn(operatorId);
        return true;
    }

    bool undo() override
    {
        if (playlist.containsColumn(operatorId))
            return false;

        // insertColumn starts with the default size and no cells. Size and cells therefore follow
        // as separate steps, once the column can be found by its id.
        playlist.insertColumn(operatorId, index);
        playlist.setColumnSize(operatorId, size);

        for (const auto& [rowId, cell] : cells)
            playlist.setCell(rowId, operatorId, cell);

        return true;
    }

private:
    Playlist& playlist;
    const int operatorId;
    int size = Playlist::defaultColumnSize;
    std::vector<std::pair<int, PlaylistCell>> cells; // row order
    int index = 0;
};

class ReorderAction : public AbstractAction
{
public:
    enum class Of
    {
        rows,
        columns
    };

    // The complete list of current ids is copied, so with unique ids undo gives each item its own
    // key and restores the exact sequence, whatever the new order left out.
    ReorderAction(Playlist& p, Of what, std::vector<int> newOrder)
        : playlist(p), of(what), oldOrder(what == Of::rows ? p.getRowIds() : p.getColumnIds()),
          order(std::move(newOrder))
    {
    }

    bool perform() override { return apply(order); }
    bool undo() override { return apply(oldOrder); }

private:
    bool apply(const std::vector<int>& ids)
    {
        if (of == Of::rows)
            playlist.reorderRows(ids);
        else
            playlist.reorderColumns(ids);
        return true;
    }

    Playlist& playlist;
    const Of of;
    const std::vector<int> oldOrder;
    const std::vector<int> order;
};

class SetCellContent : public AbstractAction
{
public:
    // An empty old cell is a value of its own: if nothing was there before, undo erases the entry
    // instead of writing pattern 0.
    SetCellContent(Playlist& p, int row, int column, Playlist::Cell cell)
        : playlist(p), rowId(row), operatorId(column), oldCell(p.getCell(row, column)), newCell(cell)
    {
    }

    bool perform() override { return apply(newCell); }
    bool undo() override { return apply(oldCell); }

private:
    bool apply(const Playlist::Cell& cell)
    {
        // setCell checks the column only and would store an entry for an id without a row, so both
        // are tested first.
        if (!playlist.containsRow(rowId) || !playlist.containsColumn(operatorId))
            return false;

        playlist.setCell(rowId, operatorId, cell);
        return true;
    }

    Playlist& playlist;
    const int rowId;
    const int operatorId;
    const Playlist::Cell oldCell;
    const Playlist::Cell newCell;
};

} // namespace

std::shared_ptr<AbstractAction> Playlist::makeInsertRowAction(int rowId, const juce::String& name,
                                                              juce::Colour colour, int index)
{
    return std::make_shared<InsertRowAction>(*this, rowId, name, colour, index);
}

std::shared_ptr<AbstractAction> Playlist::makeRemoveRowAction(int rowId)
{
    return std::make_shared<RemoveRowAction>(*this, rowId);
}

std::shared_ptr<AbstractAction> Playlist::makeAddColumnAction(int operatorId)
{
    return std::make_shared<AddColumnAction>(*this, operatorId);
}

std::shared_ptr<AbstractAction> Playlist::makeRemoveColumnAction(int operatorId)
{
    return std::make_shared<RemoveColumnAction>(*this, operatorId);
}

std::shared_ptr<AbstractAction> Playlist::makeReorderRowAction(std::vector<int> rowIds)
{
    return std::make_shared<ReorderAction>(*this, ReorderAction::Of::rows, std::move(rowIds));
}

std::shared_ptr<AbstractAction> Playlist::makeReorderColumnAction(std::vector<int> operatorIds)
{
    return std::make_shared<ReorderAction>(*this, ReorderAction::Of::columns, std::move(operatorIds));
}

std::shared_ptr<AbstractAction> Playlist::makeSetCellAction(int rowId, int operatorId, Cell cell)
{
    // The constructor reads the current cell at once, so two actions for one cell, both built
    // before either runs, hold the same old value.
    return std::make_shared<SetCellContent>(*this, rowId, operatorId, cell);
}

} // namespace pattern
