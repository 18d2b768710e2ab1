#include "ui/pages/sequencer/MoveBlockToIndex.h"

#include <gtest/gtest.h>

namespace
{

TEST(MoveBlockToIndex, MovesTheChosenElementsAsOneBlockToTheGap)
{
    const std::vector<int> order{1, 2, 3, 4}; // A B C D
    struct Case
    {
        std::vector<int> items;
        int index;
        std::vector<int> expected;
    };

    const Case cases[] = {
        {{2, 3}, 4, {1, 4, 2, 3}}, // after D
        {{2, 3}, 0, {2, 3, 1, 4}}, // before A
        {{2, 3}, 1, {1, 2, 3, 4}}, // at its own place
        {{2, 3}, 3, {1, 2, 3, 4}}, // at its own end
        {{3, 1}, 4, {2, 4, 1, 3}}, // the block keeps the order's order
        {{9}, 0, {1, 2, 3, 4}},    // nothing to move
        {{}, 2, {1, 2, 3, 4}},
    };

    for (const auto& c : cases)
        EXPECT_EQ(moveBlockToIndex(order, c.items, c.index), c.expected) << c.index;
}

} // namespace
