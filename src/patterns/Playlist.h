#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "foundation/undo/AbstractAction.h"
#include "patterns/PLRow.h"
#include "patterns/PlaylistCell.h"
#include "values/attributes/Section.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pattern
{

/**
    The document section "Playlist": scenes (rows) by step sequencers (columns,
    one per operator id, in the user's order), and in each cell what that
    sequencer does when the scene is launched.

    The processor core creates one, empty, registers it between "RackSettings"
    and "Metre" and rebuilds the real-time copy whenever it broadcasts.

    Notification: the playlist broadcasts after load and clear only. Its
    mutators change the model silently; callers wrap each edit in a notify
    action on this Broadcaster. Rows broadcast on their own when their name or
    colour changes.

    Callers keep row ids and column operator ids unique; the playlist does not
    enforce it: lookups take the first match, removals remove every match. A
    column may hold cells for row ids that have no row: they are never
    returned, and the next save drops them.

    Message thread only; the audio thread reads the real-time snapshot instead.
*/
class Playlist : public Section, public Broadcaster
{
public:
    using Cell = std::optional<PlaylistCell>;
    using ColumnCells = std::map<int, PlaylistCell>; // row id -> cell
    using RowPtr = std::shared_ptr<PLRow>;

    static constexpr int defaultColumnSize = 40;

    /** The largest row or column size a document may hold, in pixels. */
    static constexpr int maxSize = 100000;

    /** Empty: no rows, no columns. */
    Playlist() = default;

    /** Tells the row disposer's listeners of every row. */
    ~Playlist() override;

    /** Told about each row as it leaves the playlist (removed, cleared, or with the playlist), before it
     * goes. */
    Disposer<PLRow*>& getRowDisposer() noexcept { return rowDisposer; }

    int getNumRows() const noexcept { return (int)rows.size(); }

    /** The row at an index in range (null outside it). */
    RowPtr getRow(int index) const;

    /** The first row with the id; null when none. */
    RowPtr findRow(int rowId) const;
    bool containsRow(int rowId) const;
    std::optional<int> indexOfRow(int rowId) const;

    /** Index of toRowId minus index of fromRowId; 0 when either id has no row. */
    int getRowDistance(int fromRowId, int toRowId) const;

    /** The id of the row `offset` places after (negative: before) rowId; empty past either end, or without
     * rowId. */
    std::optional<int> getRowIdAtOffset(int rowId, int offset) const;

    int getNumColumns() const noexcept { return (int)columns.size(); }

    /** Operator id of the column at an index in range (0 outside it). */
    int getColumnId(int index) const;

    bool containsColumn(int operatorId) const;

    /** As getRowIdAtOffset(), over the columns. */
    std::optional<int> getColumnIdAtOffset(int operatorId, int offset) const;

    /** The size of the first column with the operator id; the default size when none. */
    int getColumnSize(int operatorId) const;

    /** None when no row has rowId, no column has operatorId, or the column holds nothing for rowId. */
    Cell getCell(int rowId, int operatorId) const;

    /** Nothing when no column has the operator id. Not undoable: the play view calls it while dragging. */
    void setColumnSize(int operatorId, int size);

    /** Inserts before index; -1 (or any index outside 0..getNumRows()) appends. */
    void insertRow(std::unique_ptr<PLRow> row, int index);

    /** Tells the row disposer of every row with the id, removes those rows, then drops their cells. */
    void removeRow(int rowId);

    /** Appends the column {operatorId, size 40, no cells}. */
    void addColumn(int operatorId);

    /** Inserts the column {operatorId, size 40, no cells} before index; an index outside the columns appends.
     */
    void insertColumn(int operatorId, int index);

    /** Removes every column with the operator id. */
    void removeColumn(int operatorId);

    /** In the column of operatorId, no cell erases rowId's entry and a cell sets it; nothing when there is no
     * such column. */
    void setCell(int rowId, int operatorId, Cell cell);

    /** The row ids, top to bottom. */
    std::vector<int> getRowIds() const;

    /** The column operator ids, left to right. */
    std::vector<int> getColumnIds() const;

    /**
        Sorts the rows by the position of their ids in the order; ids missing
        from it go after the listed ones. Silent.
    */
    void reorderRows(const std::vector<int>& order);

    /** The same over the columns. */
    void reorderColumns(const std::vector<int>& order);

    // Undoable edits. Each is silent: callers wrap it in a notify action on this Broadcaster.
    // perform and undo return false, having changed nothing, when their target is missing (a row or column
    // to remove or change) or already there (a row or column to add).

    /** Inserts a row {rowId, size 100} before index (-1 appends), then sets its name and colour. */
    std::shared_ptr<AbstractAction> makeInsertRowAction(int rowId, const juce::String& name,
                                                        juce::Colour colour, int index);
    /** Removes the row; undo restores it at its place with its size, name, colour and cells. */
    std::shared_ptr<AbstractAction> makeRemoveRowAction(int rowId);
    /** Appends the column {operatorId, size 40, no cells}. */
    std::shared_ptr<AbstractAction> makeAddColumnAction(int operatorId);
    /** Removes the column; undo restores it at its place with its size and cells. */
    std::shared_ptr<AbstractAction> makeRemoveColumnAction(int operatorId);
    /** Puts the rows into the order (a permutation of the row ids); undo restores the order before. */
    std::shared_ptr<AbstractAction> makeReorderRowAction(std::vector<int> rowIds);
    /** The same over the columns. */
    std::shared_ptr<AbstractAction> makeReorderColumnAction(std::vector<int> operatorIds);
    /** Sets (or with no cell erases) one cell; undo puts the cell before back. */
    std::shared_ptr<AbstractAction> makeSetCellAction(int rowId, int operatorId, Cell cell);

    /** `count` ascending ids, from 1 up, that no row uses. */
    std::vector<int> makeNewRowIds(int count) const;

    /** `count` names "Scene", "Scene (2)", ... that no row uses; empty for count 0 or less. */
    juce::StringArray makeNewRowNames(int count) const;

    // Cell persistence for one column (the section's save and the fragments) --

    /** Appends a "PlaylistCells" element for the first column with the operator id; nothing when there is
     * none. */
    void saveColumnCells(int operatorId, juce::XmlElement& parent) const;

    /** The cells of the "PlaylistCells" child of the element; empty when there is none. Reads nothing of the
     * playlist. */
    static ColumnCells loadColumnCells(const juce::XmlElement& element);

private:
    struct Column
    {
        int operatorId = 0;
        int size = defaultColumnSize;
        ColumnCells cells;
    };

    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override {}
    void doClear() override;

    const Column* findColumn(int operatorId) const;
    Column* findColumn(int operatorId);
    std::optional<int> indexOfColumn(int operatorId) const;
    void writeCells(const Column& column, juce::XmlElement& parent) const;

    std::vector<Column> columns;
    std::vector<RowPtr> rows;
    Disposer<PLRow*> rowDisposer;

    JUCE_DECLARE_NON_COPYABLE(Playlist)
};

/** The default colour of a new scene: a palette entry chosen by the row id. Any thread. */
juce::Colour rowColourForId(int rowId);

} // namespace pattern
