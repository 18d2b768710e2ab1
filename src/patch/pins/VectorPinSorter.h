#pragma once

#include "patch/pins/Pins.h"

#include <vector>

/**
    Orders pins by a wanted list of keys: keys in the list come first, in list
    order; every other key stands after them, all equal to each other.
*/
class VectorPinSorter : public Pins::SortPredicate
{
public:
    VectorPinSorter() = default;

    void setOrder(const std::vector<int>& keys) { order = keys; }
    std::vector<int> getOrder() const { return order; }

    bool lessThan(int a, int b) const override;

private:
    size_t positionOf(int key) const noexcept;

    std::vector<int> order;
};
