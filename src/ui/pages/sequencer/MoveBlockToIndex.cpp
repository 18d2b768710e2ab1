/*
 * Splits the order into moved and remaining elements, then joins them again with the moved ones as
 * one block.
 */
#include "ui/pages/sequencer/MoveBlockToIndex.h"

#include <algorithm>

std::vector<int> moveBlockToIndex(const std::vector<int>& order, const std::vector<int>& items, int index)
{
    std::vector<int> block, rest;
    int before = 0;

    for (int i = 0; i < (int)order.size(); ++i)
    {
        if (std::find(items.begin(), items.end(), order[(size_t)i]) != items.end())
        {
            block.push_back(order[(size_t)i]);

            if (i < index)
                ++before;
        }
        else
        {
            rest.push_back(order[(size_t)i]);
        }
    }

    if (block.empty())
        return order;

    // Taking out {10, 30} from {10, 20, 30, 40} with index 3 leaves {20, 40} and before = 2, so
    // the block goes in at 1: {20, 10, 30, 40}. The clamp turns a negative index into the front
    // and one past the end into the back.
    const auto at = std::clamp(index - before, 0, (int)rest.size());
    rest.insert(rest.begin() + at, block.begin(), block.end());
    return rest;
}
