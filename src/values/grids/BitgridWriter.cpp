/*
 * Writes accepted cells through a view that holds the grid's lock, and remembers whether finish()
 * has to notify.
 */
#include "values/grids/BitgridWriter.h"

#include "values/heap/ValueFunctions.h"

namespace attributes
{

BitgridWriter::BitgridWriter(attr::Bitgrid& grid) noexcept : view(grid) {}

bool BitgridWriter::set(std::int32_t column, std::int32_t row, const vm::Object* value)
{
    if (column < 0 || row < 0 || column >= view.getNumColumns() || row >= view.getNumRows())
        return false;

    view.set(row, column, vm::toBool(value));
    // Set even when the cell already had this value, so an accepted write is enough for a
    // notification.
    changed = true;
    return true;
}

void BitgridWriter::finish()
{
    if (changed)
        view.getGrid().notifyChanged();
}

} // namespace attributes
