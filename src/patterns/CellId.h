#pragma once

#include <cstdint>

namespace pattern
{

/**
    One cell of a launch grid: the model's row id (a scene on the play page)
    and its column id (the column's sequencer operator id; -1 names the whole
    row, a scene header). Ordered by column, then row, so a set walks column by
    column with the scene headers first.
*/
struct CellId
{
    CellId() = default;
    constexpr CellId(std::int32_t r, std::int32_t c) noexcept : row(r), column(c) {}

    constexpr bool operator==(const CellId& other) const noexcept
    {
        return row == other.row && column == other.column;
    }
    constexpr bool operator!=(const CellId& other) const noexcept { return !(*this == other); }
    constexpr bool operator<(const CellId& other) const noexcept
    {
        return column < other.column || (column == other.column && row < other.row);
    }

    std::int32_t row = 0;
    std::int32_t column = 0;
};

} // namespace pattern
