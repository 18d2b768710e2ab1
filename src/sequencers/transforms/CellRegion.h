#pragma once

#include <cstdint>

/**
    One rectangle of step cells in one row: steps [step, step + numSteps) by
    sub-rows [subRow, subRow + numSubRows). A value row has the one sub-row 0;
    a grid has one sub-row per line. A region with a count of 0 or less holds
    no cell. Plain value.
*/
struct CellRegion
{
    CellRegion() noexcept = default;
    CellRegion(std::int32_t rowKey_, std::int32_t step_, std::int32_t subRow_, std::int32_t numSteps_,
               std::int32_t numSubRows_) noexcept
        : rowKey(rowKey_), step(step_), subRow(subRow_), numSteps(numSteps_), numSubRows(numSubRows_)
    {
    }

    std::int32_t stepEnd() const noexcept { return step + numSteps; }
    std::int32_t subRowEnd() const noexcept { return subRow + numSubRows; }
    bool isEmpty() const noexcept { return numSteps <= 0 || numSubRows <= 0; }

    bool operator==(const CellRegion& other) const noexcept
    {
        return rowKey == other.rowKey && step == other.step && subRow == other.subRow &&
               numSteps == other.numSteps && numSubRows == other.numSubRows;
    }
    bool operator!=(const CellRegion& other) const noexcept { return !(*this == other); }

    std::int32_t rowKey = 0;
    std::int32_t step = 0;
    std::int32_t subRow = 0;
    std::int32_t numSteps = 0;
    std::int32_t numSubRows = 0;
};
