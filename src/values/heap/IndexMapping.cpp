#include "values/heap/IndexMapping.h"

std::int32_t IndexMapping::map(std::int64_t index) const noexcept
{
    // Wrapping and ping-pong divide by the size; an empty table has nothing to map onto.
    if (size < 1)
        return -1;

    const std::int64_t n = size;

    switch (mode)
    {
    case reject:
        return index >= 0 && index < n ? static_cast<std::int32_t>(index) : -1;

    case wrap:
    {
        auto j = index % n;
        return static_cast<std::int32_t>(j < 0 ? j + n : j);
    }

    case pingPong:
    {
        auto j = index % (2 * n);
        j = j < 0 ? j + 2 * n : j;
        return static_cast<std::int32_t>(j < n ? j : 2 * n - j - 1);
    }

    case clamp:
        return index <= 0 ? 0 : static_cast<std::int32_t>(index < n ? index : n - 1);

    default:
        return -1;
    }
}
