/*
 * Compares two keys by where they stand in the wanted list.
 */
#include "patch/pins/VectorPinSorter.h"

#include <algorithm>

bool VectorPinSorter::lessThan(int a, int b) const
{
    return positionOf(a) < positionOf(b);
}

size_t VectorPinSorter::positionOf(int key) const noexcept
{
    // An unlisted key gives order.size(). With order {5, 2}, 5 gives 0, 2 gives 1 and 9 gives 2.
    return static_cast<size_t>(std::find(order.begin(), order.end(), key) - order.begin());
}
