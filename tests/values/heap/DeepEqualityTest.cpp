/*
 * Checks that comparing values with heavily shared parts takes work in proportion to their
 * containers, not to the paths through them. Each test builds layered values bottom up, compares
 * them through a fresh DeepEquality and reads its visit count, since a correct answer alone would
 * not reveal repeated work.
 */
#include "ValueHeapFixture.h"

#include "values/heap/DeepEquality.h"

using namespace vm;

namespace
{
class DeepEqualityTest : public ValueHeapFixture
{
protected:
    static constexpr int levels = 40;

    enum class Shape
    {
        tuples,
        arrays,
        maps
    };

    /** Each level holds the level below it twice, so the value has 2^40 paths but only 41 containers. */
    const Object* sharedDag(Shape shape, const Object* bottom)
    {
        const Object* level = bottom;

        for (int i = 0; i < levels; ++i)
        {
            if (shape == Shape::tuples)
                level = tuple({level, num(i), level});
            else if (shape == Shape::arrays)
                level = array({level, level});
            else
            {
                auto* map = factory.makeMap();
                map->set(str("left"), level);
                // The key is itself a tuple, built anew for each side, so matching it costs a
                // container visit of its own at each level.
                map->set(tuple({num(i), str("key")}), level);
                level = map;
            }
        }

        return level;
    }
};
} // namespace

TEST_F(DeepEqualityTest, ValuesSharingSubValuesAreComparedOncePerPairOfContainers)
{
    for (auto shape : {Shape::tuples, Shape::arrays, Shape::maps})
    {
        // The bottoms are separate arrays, equal because the integer 1 equals the float 1.0, so no
        // pointer shortcut can settle the comparison.
        auto* a = sharedDag(shape, array({num(1), flt(2.5)}));
        auto* b = sharedDag(shape, array({flt(1.0), flt(2.5)}));

        DeepEquality comparison;
        EXPECT_TRUE(comparison.equal(a, b));
        // One visit per level and the bottom, plus for maps the tuple keys of each level.
        const int containers = levels + 1 + (shape == Shape::maps ? levels : 0);
        // The limit is 40 + 1 = 41 for tuples and arrays, and 81 for maps.
        EXPECT_LE(comparison.getContainerVisits(), containers) << static_cast<int>(shape);
        EXPECT_TRUE(a->equals(b));
        EXPECT_TRUE(b->equals(a));
    }
}

TEST_F(DeepEqualityTest, ADifferenceAtTheBottomOfASharedDagIsFoundAfterOneWalkDown)
{
    for (auto shape : {Shape::tuples, Shape::arrays, Shape::maps})
    {
        auto* a = sharedDag(shape, array({num(1), num(2)}));
        auto* b = sharedDag(shape, array({num(1), num(3)}));

        DeepEquality comparison;
        EXPECT_FALSE(comparison.equal(a, b));
        // 2 * 40 + 1 = 81 leaves room for the map keys; walking each path to the bottom would take
        // about 2^40 visits.
        EXPECT_LE(comparison.getContainerVisits(), 2 * levels + 1) << static_cast<int>(shape);
        EXPECT_FALSE(b->equals(a));
    }
}

TEST_F(DeepEqualityTest, AValueSharedByBothSidesIsEqualWithoutDescending)
{
    auto* shared = sharedDag(Shape::tuples, num(0));

    DeepEquality comparison;
    EXPECT_TRUE(comparison.equal(tuple({shared, num(1)}), tuple({shared, flt(1.0)})));
    // Only the outer pair is visited: both tuples hold the same pointer, which counts as equal at
    // once.
    EXPECT_EQ(comparison.getContainerVisits(), 1);
}
