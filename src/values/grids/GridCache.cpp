/*
 * Copies a grid's bits into a buffer sized once for the full step count, choosing between no copy,
 * only the missing steps and a fresh start.
 */
#include "values/grids/GridCache.h"

#include "values/grids/GridAttr.h"

#include <algorithm>

GridCache::GridCache(int rows)
    : numRows(rows < 0 ? 0 : rows),
      bytes(static_cast<size_t>(GridBits::bytesFor(numRows, GridAttr::numSteps)), 0)
{
}

bool GridCache::update(const GridAttr& grid, int count) noexcept
{
    count = std::clamp(count, 0, GridAttr::numSteps);

    if (grid.getNumRows() != numRows)
        return false;

    // Taken before the copy, so a change made meanwhile shows as a difference next time.
    auto counter = grid.getChangeCount();

    if (sourceId == grid.getInstanceId() && seenCount == counter)
    {
        if (stepsCopied >= count)
            return false;

        // With 16 steps held and 64 asked for, only steps 16 to 63 are requested.
        grid.copyBitRange(bytes.data(), stepsCopied, count);
        stepsCopied = count;
        return true;
    }

    sourceId = grid.getInstanceId();
    seenCount = counter;
    grid.copyBitRange(bytes.data(), 0, count);
    stepsCopied = count;
    return true;
}
