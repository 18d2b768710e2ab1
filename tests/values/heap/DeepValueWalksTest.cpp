/*
 * Runs equality, printing and collection over values nested 200,000 levels deep, where a walk that
 * called itself for each level would exhaust the thread's stack. The chains are built bottom up in
 * a loop, and the walks take the memory for their pending work from the same pool as the values.
 * The last test uses that: it drains the pool and expects the comparison to fail with an
 * allocation error.
 */
#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "values/heap/DeepEquality.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/Heap.h"
#include "values/heap/MapObj.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/PinnedObject.h"
#include "values/heap/ValueFunctions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vm;

namespace
{
// Deeper than any recursive walk of these values can follow on a normal 8 MiB thread stack.
constexpr int chainDepth = 200000;

enum class Shape
{
    tuples,
    arrays,
    maps
};

const char* nameOf(Shape shape)
{
    return shape == Shape::tuples ? "tuples" : shape == Shape::arrays ? "arrays" : "maps";
}

/** Values nested 200,000 deep, on a pool large enough for two such chains and the walks' stacks. */
class DeepValueWalks : public ::testing::Test
{
public:
    // The order of these members matters: the heap is built on the pool and the factory on the
    // heap, and destruction runs the other way round.
    rt::MemoryPool pool{256 * 1024 * 1024};
    Heap heap{pool};
    ObjectFactory factory{heap};

    /** Each level holds only the level below: (((... bottom ...))), [[[...]]] or {0: {0: ...}}. */
    const Object* chain(Shape shape, const Object* bottom)
    {
        const Object* level = bottom;

        for (int i = 0; i < chainDepth; ++i)
        {
            if (shape == Shape::maps)
            {
                auto* map = factory.makeMap();
                map->set(factory.makeInt(0), level);
                level = map;
            }
            else
            {
                auto* list = shape == Shape::tuples ? static_cast<ElementListObj*>(factory.makeTuple(1))
                                                    : factory.makeArray(1);
                list->set(0, level);
                level = list;
            }
        }

        return level;
    }

    // Copies the text out by its length, so the result no longer depends on the pool once the
    // PoolString is gone.
    std::string textOf(const Object* value)
    {
        PoolString text(pool);
        toText(value, text);
        return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
    }
};
} // namespace

TEST_F(DeepValueWalks, EveryWalkThroughAValueNestedTwoHundredThousandLevelsDeepFinishes)
{
    // The fixture is passed in as an argument, so each walk can be written as a lambda without
    // captures and run for each shape.
    struct Walk
    {
        const char* name;
        std::function<void(DeepValueWalks&, Shape)> run;
    };

    const Walk walks[] = {
        {"equality of two equal chains",
         [](DeepValueWalks& t, Shape shape)
         {
             auto* a = t.chain(shape, t.factory.makeInt(7));
             auto* b = t.chain(shape, t.factory.makeFloat(7.0));
             DeepEquality comparison;
             EXPECT_TRUE(comparison.equal(a, b));
             // There is one visit per pair of containers; the numbers at the bottom, an int 7 and
             // a float 7.0, are compared without counting as one.
             EXPECT_EQ(comparison.getContainerVisits(), chainDepth);
             EXPECT_TRUE(b->equals(a));
         }},
        {"equality of chains that differ at the bottom",
         [](DeepValueWalks& t, Shape shape)
         {
             auto* a = t.chain(shape, t.factory.makeInt(7));
             auto* b = t.chain(shape, t.factory.makeInt(8));
             EXPECT_FALSE(a->equals(b));
             EXPECT_FALSE(b->equals(a));
         }},
        {"printing",
         [](DeepValueWalks& t, Shape shape)
         {
             const auto text = t.textOf(t.chain(shape, t.factory.makeInt(7)));
             const std::string open = shape == Shape::tuples ? "(" : shape == Shape::arrays ? "[" : "{0: ";
             const std::string close = shape == Shape::tuples ? ")" : shape == Shape::arrays ? "]" : "}";
             // Each level adds one opening and one closing text around the single character 7.
             // Tuples give 200,000 * 2 + 1 = 400,001 characters, maps 200,000 * 5 + 1 = 1,000,001.
             EXPECT_EQ(text.size(), chainDepth * (open.size() + close.size()) + 1);
             EXPECT_EQ(text.substr(0, 2 * open.size()), open + open);
             // Starts at the last character of the innermost opening text, so a map yields " 7}":
             // the space, the value and the first closing brace.
             EXPECT_EQ(text.substr(chainDepth * open.size() - 1, 2 + close.size()),
                       open.back() + ("7" + close));
             EXPECT_EQ(text.substr(text.size() - close.size()), close);
         }},
        {"collection",
         [](DeepValueWalks& t, Shape shape)
         {
             // Counted before the chain exists, so the last check can demand that the whole chain
             // has gone.
             const int before = t.heap.getNumObjects();
             PinnedObject holder(t.factory);
             // Only the outermost container is pinned; the levels below stay alive because marking
             // follows the chain down to its end.
             holder.set(t.chain(shape, t.factory.makeInt(7)));
             const int built = t.heap.getNumObjects();

             t.heap.collect();
             EXPECT_EQ(t.heap.getNumObjects(), built);

             // Without the pin nothing refers to the chain, so the next collection has to free
             // each level.
             holder.set(nullptr);
             t.heap.collect();
             EXPECT_EQ(t.heap.getNumObjects(), before);
         }},
    };

    for (const auto& walk : walks)
    {
        for (auto shape : {Shape::tuples, Shape::arrays, Shape::maps})
        {
            SCOPED_TRACE(std::string(walk.name) + " of " + nameOf(shape));
            walk.run(*this, shape);
            // The chains of this run are garbage by now. Freeing them here keeps room in the pool,
            // which is sized for two chains at a time.
            heap.collect();
        }
    }
}

TEST_F(DeepValueWalks, AWalkWhoseStackFindsNoRoomInThePoolFailsAsAFullPoolDoes)
{
    auto* a = chain(Shape::tuples, factory.makeInt(1));
    auto* b = chain(Shape::tuples, factory.makeInt(1));

    // Take every block the pool still has, so the comparison's stack can grow nowhere.
    std::vector<void*> taken;
    // Sizes go from 1 MiB down to 8 bytes, halving each time one no longer fits, so the gaps too
    // small for one size are taken by a later one. The list of blocks lives in a std::vector,
    // outside the pool.
    for (int size = 1 << 20; size >= 8; size /= 2)
    {
        try
        {
            for (;;)
                taken.push_back(pool.allocate(size));
        }
        catch (const rt::AllocError&)
        {
        }
    }

    // A full pool must surface as an exception, not as a wrong answer of unequal.
    EXPECT_THROW(a->equals(b), rt::AllocError);

    for (auto* block : taken)
        pool.deallocate(block);

    // The same comparison succeeds once there is room again, so the failed walk left both values
    // and the pool usable.
    EXPECT_TRUE(a->equals(b));
}
