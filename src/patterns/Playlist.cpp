/*
 * Keeps scenes and sequencer columns as two ordered lists and answers lookups by id with linear
 * searches that return the first match. Cells live inside their column, keyed by row id, so
 * reordering leaves them alone, while removing a row has to clear its entries from every column.
 * Rows are announced to the disposer before the playlist lets go of them. Loading builds both
 * lists apart from the live ones and moves them in only after the whole section has passed its
 * checks.
 */
#include "patterns/Playlist.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/settings/ColourPalette.h"
#include "patterns/IntAttribute.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>

namespace pattern
{

namespace
{

// What a "Row" or "Column" without "Size" gets; a new scene made by the editor starts at 100.
constexpr int sizeWhenMissing = 40;

template <typename Sequence, typename IdOf>
std::optional<int> indexOfId(const Sequence& items, int id, IdOf idOf)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (idOf(items[i]) == id)
            return (int)i;

    return std::nullopt;
}

template <typename Sequence, typename IdOf>
std::optional<int> idAtOffset(const Sequence& items, int id, int offset, IdOf idOf)
{
    const auto index = indexOfId(items, id, idOf);
    if (!index)
        return std::nullopt;

    // The sum is formed in 64 bits, so an offset near INT_MAX or INT_MIN lands outside the range
    // instead of overflowing. With ids 4, 7, 9 and a start at 7 (index 1), offset 1 gives 9, while
    // offset 2 gives index 3, which is past the end and yields nothing.
    const auto target = (std::int64_t)*index + offset;
    if (target < 0 || target >= (std::int64_t)items.size())
        return std::nullopt;

    return idOf(items[(size_t)target]);
}

int rowIdOf(const Playlist::RowPtr& row)
{
    return row->getId();
}

} // namespace

Playlist::~Playlist()
{
    // This has to happen in the destructor body: rowDisposer is declared after rows, so it is
    // destroyed before them.
    for (auto& row : rows)
        rowDisposer.dispose(row.get());
}

Playlist::RowPtr Playlist::getRow(int index) const
{
    jassert(juce::isPositiveAndBelow(index, getNumRows()));
    return juce::isPositiveAndBelow(index, getNumRows()) ? rows[(size_t)index] : nullptr;
}

Playlist::RowPtr Playlist::findRow(int rowId) const
{
    const auto index = indexOfRow(rowId);
    return index ? rows[(size_t)*index] : nullptr;
}

bool Playlist::containsRow(int rowId) const
{
    return indexOfRow(rowId).has_value();
}

std::optional<int> Playlist::indexOfRow(int rowId) const
{
    return indexOfId(rows, rowId, rowIdOf);
}

int Playlist::getRowDistance(int fromRowId, int toRowId) const
{
    const auto from = indexOfRow(fromRowId);
    const auto to = indexOfRow(toRowId);
    // A result of 0 also stands for the same row, so it does not tell a caller whether both ids
    // exist.
    return from && to ? *to - *from : 0;
}

std::optional<int> Playlist::getRowIdAtOffset(int rowId, int offset) const
{
    return idAtOffset(rows, rowId, offset, rowIdOf);
}

int Playlist::getColumnId(int index) const
{
    jassert(juce::isPositiveAndBelow(index, getNumColumns()));
    return juce::isPositiveAndBelow(index, getNumColumns()) ? columns[(size_t)index].operatorId : 0;
}

bool Playlist::containsColumn(int operatorId) const
{
    return findColumn(operatorId) != nullptr;
}

std::optional<int> Playlist::getColumnIdAtOffset(int operatorId, int offset) const
{
    return idAtOffset(columns, operatorId, offset, [](const Column& c) { return c.operatorId; });
}

int Playlist::getColumnSize(int operatorId) const
{
    const auto* column = findColumn(operatorId);
    return column != nullptr ? column->size : defaultColumnSize;
}

Playlist::Cell Playlist::getCell(int rowId, int operatorId) const
{
    const auto* column = findColumn(operatorId);
    // The row test hides entries left under an id without a row. setCell accepts such ids, so an
    // entry stored early becomes visible once a row with that id is inserted.
    if (column == nullptr || !containsRow(rowId))
        return std::nullopt;

    const auto found = column->cells.find(rowId);
    if (found == column->cells.end())
        return std::nullopt;

    return found->second;
}

// The size is stored unchecked, but doLoad refuses sizes outside 0 to maxSize, so callers must
// stay in that range for the saved playlist to load again.
void Playlist::setColumnSize(int operatorId, int size)
{
    if (auto* column = findColumn(operatorId))
        column->size = size;
}

void Playlist::insertRow(std::unique_ptr<PLRow> row, int index)
{
    jassert(row != nullptr);
    if (row == nullptr)
        return;

    // An index equal to the row count is valid and means the end, hence the inclusive range test.
    const auto at =
        juce::isPositiveAndNotGreaterThan(index, getNumRows()) ? rows.begin() + index : rows.end();
    rows.insert(at, RowPtr(std::move(row)));
}

void Playlist::removeRow(int rowId)
{
    // Listeners hear about every leaving row before any of them goes, so a sheet can close in time.
    for (auto& row : rows)
        if (row->getId() == rowId)
            rowDisposer.dispose(row.get());

    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [rowId](const RowPtr& r) { return r->getId() == rowId; }),
        rows.end());

    // Without this, a later row given the same id, such as one from makeNewRowIds, would show the
    // cells of the removed one.
    for (auto& column : columns)
        column.cells.erase(rowId);
}

void Playlist::addColumn(int operatorId)
{
    columns.push_back({operatorId, defaultColumnSize, {}});
}

void Playlist::insertColumn(int operatorId, int index)
{
    const auto at =
        juce::isPositiveAndNotGreaterThan(index, getNumColumns()) ? columns.begin() + index : columns.end();
    columns.insert(at, Column{operatorId, defaultColumnSize, {}});
}

void Playlist::removeColumn(int operatorId)
{
    columns.erase(std::remove_if(columns.begin(), columns.end(),
                                 [operatorId](const Column& c) { return c.operatorId == operatorId; }),
                  columns.end());
}

void Playlist::setCell(int rowId, int operatorId, Cell cell)
{
    auto* column = findColumn(operatorId);
    if (column == nullptr)
        return;

    if (cell)
        column->cells[rowId] = *cell;
    else
        column->cells.erase(rowId);
}

std::vector<int> Playlist::getRowIds() const
{
    std::vector<int> ids;
    for (auto& row : rows)
        ids.push_back(row->getId());
    return ids;
}

std::vector<int> Playlist::getColumnIds() const
{
    std::vector<int> ids;
    for (auto& column : columns)
        ids.push_back(column.operatorId);
    return ids;
}

namespace
{

template <typename Sequence, typename IdOf>
void sortByOrder(Sequence& items, const std::vector<int>& order, IdOf idOf)
{
    // The key is the position of an id in the order, or order.size() when it is missing, which
    // gathers the missing ones at the end; the stable sort keeps their relative order. For rows 5,
    // 7, 9, 4 and the order 9, 5 the keys are 1, 2, 0, 2, giving 9, 5, 7, 4.
    const auto keyOf = [&order](int id)
    { return (size_t)(std::find(order.begin(), order.end(), id) - order.begin()); };

    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return keyOf(idOf(a)) < keyOf(idOf(b)); });
}

} // namespace

void Playlist::reorderRows(const std::vector<int>& order)
{
    sortByOrder(rows, order, rowIdOf);
}

void Playlist::reorderColumns(const std::vector<int>& order)
{
    sortByOrder(columns, order, [](const Column& c) { return c.operatorId; });
}

std::vector<int> Playlist::makeNewRowIds(int count) const
{
    std::set<int> used;
    for (auto& row : rows)
        used.insert(row->getId());

    std::vector<int> ids;
    // The candidate is 64 bits wide so that stepping past INT_MAX ends the loop instead of
    // overflowing; the result is then shorter than count. With ids 1 and 3 in use, a count of 3
    // gives 2, 4 and 5.
    for (std::int64_t candidate = 1; (int)ids.size() < count && candidate <= INT_MAX; ++candidate)
        if (used.count((int)candidate) == 0)
            ids.push_back((int)candidate);

    return ids;
}

juce::StringArray Playlist::makeNewRowNames(int count) const
{
    std::set<juce::String> used;
    for (auto& row : rows)
        used.insert(row->getName());

    juce::StringArray names;
    // Taken names are skipped without using up the count: with "Scene" and "Scene (3)" in use, a
    // count of 2 gives "Scene (2)" and "Scene (4)". Nothing is reserved, so a second call before
    // the rows are inserted returns the same names.
    for (int i = 1; names.size() < count; ++i)
    {
        const auto candidate = i == 1 ? juce::String("Scene") : "Scene (" + juce::String(i) + ")";
        if (used.count(candidate) == 0)
            names.add(candidate);
    }

    return names;
}

void Playlist::saveColumnCells(int operatorId, juce::XmlElement& parent) const
{
    if (const auto* column = findColumn(operatorId))
        writeCells(*column, parent);
}

Playlist::ColumnCells Playlist::loadColumnCells(const juce::XmlElement& element)
{
    ColumnCells cells;

    const auto* cellsElement = element.getChildByName("PlaylistCells");
    if (cellsElement == nullptr)
        return cells;

    for (const auto* cellElement : cellsElement->getChildWithTagNameIterator("Cell"))
    {
        PlaylistCell cell;
        cell.type = readIntAttribute(*cellElement, "Type", 0);
        cell.patternIndex =
            cell.type == PlaylistCell::pattern ? xml::getChildInt(*cellElement, "Pattern", 0) : 0;
        // A repeated row id keeps its last cell. The type is stored as read, so the caller has to
        // check its range, as doLoad does.
        cells[readIntAttribute(*cellElement, "Row", 0)] = cell;
    }

    return cells;
}

bool Playlist::doSave(juce::XmlElement& element)
{
    auto* columnsElement = element.createNewChildElement("Columns");
    // The sequence of the elements is the only record of the column order, as no index is written;
    // doLoad appends in the order it reads.
    for (const auto& column : columns)
    {
        auto* columnElement = columnsElement->createNewChildElement("Column");
        columnElement->setAttribute("Id", column.operatorId);
        xml::addChildText(*columnElement, "Size", column.size);
        writeCells(column, *columnElement);
    }

    auto* rowsElement = element.createNewChildElement("Rows");
    for (const auto& row : rows)
    {
        auto* rowElement = rowsElement->createNewChildElement("Row");
        rowElement->setAttribute("Id", row->getId());
        xml::addChildText(*rowElement, "Size", row->getSize());
        xml::addChildText(*rowElement, "Name", row->getName());
        xml::addChildText(*rowElement, "Colour", row->getColour().toString());
        row->getPropertiesSettings().saveToXml(*rowElement->createNewChildElement("OpenPropertyGroups"));
    }

    return true;
}

bool Playlist::doLoad(const juce::XmlElement& element)
{
    const auto* rowsElement = element.getChildByName("Rows");
    const auto* columnsElement = element.getChildByName("Columns");
    if (rowsElement == nullptr || columnsElement == nullptr)
        return false;

    // Everything is read and checked before the playlist changes, so that a refused document leaves it as
    // it was: unique ids, cell types 0 .. 3 and sizes 0 .. maxSize.
    std::vector<RowPtr> loadedRows;
    std::vector<Column> loadedColumns;
    std::set<int> rowIds, columnIds;
    const auto sizeIsValid = [](int size) { return size >= 0 && size <= maxSize; };

    for (const auto* rowElement : rowsElement->getChildWithTagNameIterator("Row"))
    {
        auto row = std::make_unique<PLRow>(readIntAttribute(*rowElement, "Id", 0));
        const auto size = xml::getChildInt(*rowElement, "Size", sizeWhenMissing);
        // The insert reports false for an id already seen. A missing Id reads as 0, so one such
        // row is accepted and a second one refuses the document.
        if (!rowIds.insert(row->getId()).second || !sizeIsValid(size))
            return false;

        row->setSize(size);
        row->setName(xml::getChildText(*rowElement, "Name", {}));
        row->setColour(
            juce::Colour((juce::uint32)xml::getChildText(*rowElement, "Colour", {}).getHexValue32()));

        if (const auto* groups = rowElement->getChildByName("OpenPropertyGroups"))
            row->getPropertiesSettings().loadFromXml(*groups);

        loadedRows.push_back(RowPtr(std::move(row)));
    }

    for (const auto* columnElement : columnsElement->getChildWithTagNameIterator("Column"))
    {
        Column column{readIntAttribute(*columnElement, "Id", 0),
                      xml::getChildInt(*columnElement, "Size", sizeWhenMissing),
                      loadColumnCells(*columnElement)};

        if (!columnIds.insert(column.operatorId).second || !sizeIsValid(column.size))
            return false;

        // loadColumnCells accepts any type, so the range is enforced here, and one bad cell
        // refuses the whole document.
        for (const auto& [rowId, cell] : column.cells)
            if (cell.type < PlaylistCell::pattern || cell.type > PlaylistCell::stop)
                return false;

        loadedColumns.push_back(std::move(column));
    }

    // From here on no check can refuse the document. The new entries go behind any already held,
    // and one broadcast covers them all.
    for (auto& row : loadedRows)
        rows.push_back(std::move(row));
    for (auto& column : loadedColumns)
        columns.push_back(std::move(column));

    broadcast();
    return true;
}

void Playlist::doClear()
{
    for (auto& row : rows)
        rowDisposer.dispose(row.get());

    rows.clear();
    columns.clear();
    broadcast();
}

// The pointer leads into the vector, so it is good only until a column is added, inserted, removed
// or reordered.
const Playlist::Column* Playlist::findColumn(int operatorId) const
{
    const auto index = indexOfColumn(operatorId);
    return index ? &columns[(size_t)*index] : nullptr;
}

Playlist::Column* Playlist::findColumn(int operatorId)
{
    const auto index = indexOfColumn(operatorId);
    return index ? &columns[(size_t)*index] : nullptr;
}

std::optional<int> Playlist::indexOfColumn(int operatorId) const
{
    return indexOfId(columns, operatorId, [](const Column& c) { return c.operatorId; });
}

void Playlist::writeCells(const Column& column, juce::XmlElement& parent) const
{
    // Created before any cell is looked up, so a column without cells still saves the element,
    // which loads back as an empty map.
    auto* cellsElement = parent.createNewChildElement("PlaylistCells");

    // Row order, not map order; cells of row ids without a row are dropped here.
    for (const auto& row : rows)
    {
        const auto found = column.cells.find(row->getId());
        if (found == column.cells.end())
            continue;

        auto* cellElement = cellsElement->createNewChildElement("Cell");
        cellElement->setAttribute("Row", row->getId());
        cellElement->setAttribute("Type", (int)found->second.type);
        if (found->second.type == PlaylistCell::pattern)
            xml::addChildText(*cellElement, "Pattern", (int)found->second.patternIndex);
    }
}

juce::Colour rowColourForId(int rowId)
{
    // The square is taken in 64 bits so that large ids cannot overflow; below 775 this equals the
    // 32-bit formula, and every result stays within the palette.
    const auto paletteSize = (std::int64_t)colourPalette::size();
    const auto square = (std::int64_t)rowId * rowId;
    // Reducing the square before the multiplication keeps the product small, and the second
    // remainder brings it back into the palette. Only the square counts, so an id and its negative
    // share a colour. The palette must not be empty, or the remainder would divide by zero.
    const auto index = (int)(((square % paletteSize) * 3581) % paletteSize);
    return colourPalette::get(index);
}

} // namespace pattern
