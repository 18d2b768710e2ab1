#pragma once

#include <cstdint>
#include <vector>

/**
    A detached copy of a grid of cells (rows × steps, one bit each), laid out as
    in GridAttr: cell (row, step) is bit (step × rows + row), counted byte by
    byte from bit 0. Zero-filled when made. Unchecked access: callers stay
    inside the dimensions.
*/
class GridBits
{
public:
    GridBits() = default;
    GridBits(int numRows, int numSteps);

    int getNumRows() const noexcept { return numRows; }
    int getNumSteps() const noexcept { return numSteps; }
    int getBufferSize() const noexcept { return static_cast<int>(bytes.size()); }

    bool get(int row, int step) const noexcept;
    void set(int row, int step, bool on) noexcept;

    /** False when the row counts differ, else whether every cell agrees in steps [first, end). */
    bool equalRange(const GridBits& other, int first, int end) const noexcept;

    std::uint8_t* getData() noexcept { return bytes.data(); }
    const std::uint8_t* getData() const noexcept { return bytes.data(); }

    /** rows × steps / 8, rounded up. */
    static int bytesFor(int numRows, int numSteps) noexcept;

    static bool readCell(const std::uint8_t* storage, int numRows, int row, int step) noexcept;
    static void writeCell(std::uint8_t* storage, int numRows, int row, int step, bool on) noexcept;

private:
    int numRows = 0;
    int numSteps = 0;
    std::vector<std::uint8_t> bytes;
};
