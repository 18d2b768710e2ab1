#pragma once

#include <cstdint>
#include <vector>

class GridAttr;

/**
    The audio thread's private copy of a grid's bits, refreshed like RowCache:
    only when the grid or its change counter differs from the last copy, or
    when more steps are asked for than were copied. The buffer is allocated once
    when the cache is made; update() never allocates.
*/
class GridCache
{
public:
    /** Allocates on the calling thread (message thread). */
    explicit GridCache(int numRows);

    /**
        Brings the first `count` steps (0 .. 1024) up to date; returns whether
        anything was copied. The grid's row count must be the cache's. Audio thread.
    */
    bool update(const GridAttr& grid, int count) noexcept;

    int getNumRows() const noexcept { return numRows; }
    int getNumStepsCopied() const noexcept { return stepsCopied; }

    /** Cell (row, step) is bit (step × rows + row); read with GridBits::readCell. */
    const std::uint8_t* getData() const noexcept { return bytes.data(); }

private:
    int numRows;
    std::vector<std::uint8_t> bytes;
    std::uint64_t sourceId = 0;
    std::int32_t seenCount = 0;
    int stepsCopied = 0;
};
