#pragma once

#include <vector>

/**
    A copy of order in which the elements that also occur in items are taken
    out and inserted again as one block, in their order in order, at index
    minus the number of taken-out elements that stood before index. Order
    comes back unchanged when none of its elements occurs in items.
*/
std::vector<int> moveBlockToIndex(const std::vector<int>& order, const std::vector<int>& items, int index);
