#include "values/grids/RowCache.h"

#include "foundation/memory/SampleBuffers.h"
#include "values/grids/RowAttr.h"
#include "values/grids/StepValues.h"

#include <algorithm>
#include <cstring>
#include <new>

RowCache::RowCache(int k)
    : kind(k), bufferSize(StepValues::bytesFor(k, RowAttr::numSteps)),
      data(reinterpret_cast<std::uint8_t*>(audio::allocateAligned(bufferSize)))
{
    if (data == nullptr)
        throw std::bad_alloc();

    std::memset(data, 0, static_cast<size_t>(bufferSize));
}

RowCache::~RowCache()
{
    audio::freeAligned(data);
}

bool RowCache::update(const RowAttr& row, int count) noexcept
{
    count = std::clamp(count, 0, RowAttr::numSteps);

    // A row of another kind would not fit the buffer's layout.
    if (row.getKind() != kind)
        return false;

    // Read before copying: a change that lands in between makes the next update copy again.
    auto counter = row.getChangeCount();

    if (sourceId == row.getInstanceId() && seenCount == counter)
    {
        if (stepsCopied >= count)
            return false;

        row.copyRange(data, stepsCopied, count);
        stepsCopied = count;
        return true;
    }

    sourceId = row.getInstanceId();
    seenCount = counter;
    row.copyRange(data, 0, count);
    stepsCopied = count;
    return true;
}
