/*
 * Keeps on/off cells as single bits in a byte vector, with get() and set() delegating to static
 * functions that find a cell in any storage of the same layout from the row count alone.
 */
#include "values/grids/GridBits.h"

#include <cstddef>

GridBits::GridBits(int rows, int steps)
    : numRows(rows < 0 ? 0 : rows), numSteps(steps < 0 ? 0 : steps),
      bytes(static_cast<size_t>(bytesFor(numRows, numSteps)), 0)
{
}

bool GridBits::get(int row, int step) const noexcept
{
    return readCell(bytes.data(), numRows, row, step);
}

void GridBits::set(int row, int step, bool on) noexcept
{
    writeCell(bytes.data(), numRows, row, step, on);
}

bool GridBits::equalRange(const GridBits& other, int first, int end) const noexcept
{
    // The row count fixes where a cell's bit lies and how far the inner loop runs. Step counts are
    // not compared, so end must lie within both grids.
    if (numRows != other.numRows)
        return false;

    for (int step = first; step < end; ++step)
        for (int row = 0; row < numRows; ++row)
            if (get(row, step) != other.get(row, step))
                return false;

    return true;
}

int GridBits::bytesFor(int rows, int steps) noexcept
{
    if (rows <= 0 || steps <= 0)
        return 0;

    return static_cast<int>((std::int64_t(rows) * steps + 7) / 8);
}

bool GridBits::readCell(const std::uint8_t* storage, int rows, int row, int step) noexcept
{
    // With 12 rows, row 2 of step 5 is bit 62: byte 7, bit 6.
    auto bit = std::int64_t(step) * rows + row;
    return (storage[bit / 8] >> (bit % 8)) & 1;
}

void GridBits::writeCell(std::uint8_t* storage, int rows, int row, int step, bool on) noexcept
{
    auto bit = std::int64_t(step) * rows + row;
    auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    storage[bit / 8] = static_cast<std::uint8_t>(on ? (storage[bit / 8] | mask) : (storage[bit / 8] & ~mask));
}
