/*
 * Builds small object graphs, collects, and compares the heap's object count and the counters of
 * CountingNode leaves with exact expected numbers. A value survives a collection when it is
 * pinned, through factory.pin or a PinnedObject, when something pinned leads to it, or when it is
 * one of the factory's shared constants. Tests that need a graph to survive therefore pin its root
 * before they collect. The last test builds its own pool, heap and factory because it observes the
 * heap's destruction.
 */
#include "ValueHeapFixture.h"

#include "values/heap/PinnedObject.h"

#include <vector>

using namespace vm;

namespace
{
using HeapCollection = ValueHeapFixture;

// Reads the mark of every pointer it is given, so all of them must still be alive after the
// collection.
int countMarked(const std::vector<const Object*>& values)
{
    int n = 0;
    for (auto* v : values)
        n += v->isMarked() ? 1 : 0;
    return n;
}
} // namespace

TEST_F(HeapCollection, WithOnlyTheFactoryConstantsAsRootsExactlyTheConstantsSurvive)
{
    // The factory shares these four values and keeps them alive without a pin. They are made first
    // so that the count taken below holds nothing else.
    factory.makeBool(true);
    factory.makeUndefined();
    factory.makeInt(3);
    factory.makeTuple(0);
    const int constants = heap.getNumObjects();
    ASSERT_EQ(constants, 4);

    num(1000);
    flt(1.5);
    tuple({num(2000), str("x")});
    factory.makeMap()->set(str("k"), num(4000));
    // The eight are the integer, the float, the tuple with its two elements, and the map with its
    // key and value. The map's entry is not counted as an object.
    EXPECT_EQ(heap.getNumObjects(), constants + 8);

    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), constants);
    EXPECT_EQ(factory.getNumObjects(), constants);
}

TEST_F(HeapCollection, KeepsExactlyThePinnedTheConstantAndTheReachableValues)
{
    auto& pinnedLeaf = makeCounters();
    auto& reachableLeaf = makeCounters();
    auto& mapKeyLeaf = makeCounters();
    auto& droppedLeaf = makeCounters();

    auto* mapValue = factory.makeMap();
    // The counting leaf is the key here, so its survival shows that marking follows a map's keys
    // as well as its values.
    mapValue->set(CountingNode::make(factory, mapKeyLeaf), num(99));

    auto* kept = tuple({CountingNode::make(factory, pinnedLeaf),
                        array({CountingNode::make(factory, reachableLeaf)}), mapValue});
    auto* dropped = tuple({CountingNode::make(factory, droppedLeaf), num(1234)});
    auto* constant = factory.makeSignal();

    PinnedObject holder(factory);
    holder.set(kept);

    const int before = heap.getNumObjects();
    heap.collect();

    EXPECT_EQ(heap.getNumObjects(), before - 3); // the dropped tuple, its leaf and its integer
    EXPECT_EQ(pinnedLeaf.destroyed, 0);
    EXPECT_EQ(reachableLeaf.destroyed, 0);
    EXPECT_EQ(mapKeyLeaf.destroyed, 0);
    EXPECT_EQ(droppedLeaf.destroyed, 1);
    // Compared by pointer: the signal must be the same object as before, not one made anew after
    // the old one was freed.
    EXPECT_EQ(factory.makeSignal(), constant);
    (void)dropped;

    holder.set(nullptr);
}

TEST_F(HeapCollection, APinnedTupleKeepsItsElementsUntilItIsLetGo)
{
    auto& leaf = makeCounters();
    auto* t = tuple({num(5000), CountingNode::make(factory, leaf), str("kept")});

    PinnedObject holder(factory);
    holder.set(t);
    const int withTuple = heap.getNumObjects();

    heap.collect();
    // The second run would expose marks left over from the first.
    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), withTuple);
    EXPECT_EQ(text(t->get(2)), "kept");
    EXPECT_EQ(leaf.destroyed, 0);

    holder.set(nullptr);
    heap.collect();
    // Four objects go together: the tuple, its integer, the counting leaf and the string.
    EXPECT_EQ(heap.getNumObjects(), withTuple - 4);
    EXPECT_EQ(leaf.destroyed, 1);
}

TEST_F(HeapCollection, AValuePinnedTwiceAndUnpinnedOnceSurvives)
{
    auto& leaf = makeCounters();
    auto* node = CountingNode::make(factory, leaf);

    factory.pin(node);
    factory.pin(node);
    // Pins are counted, so one of the two is left and the node has to stay.
    factory.unpin(node);
    heap.collect();
    EXPECT_EQ(leaf.destroyed, 0);

    factory.unpin(node);
    heap.collect();
    EXPECT_EQ(leaf.destroyed, 1);
}

// Far more roots than fit together, some pinned twice, let go of out of order: each node survives
// exactly while one of its pins is left.
TEST_F(HeapCollection, ManyRootsUnpinnedOutOfOrderKeepExactlyTheNodesStillPinned)
{
    constexpr int numNodes = 100;
    std::vector<CountingNode::Counters*> leaves;
    std::vector<CountingNode*> nodes;
    std::vector<int> pins;
    for (int i = 0; i < numNodes; ++i)
    {
        leaves.push_back(&makeCounters());
        nodes.push_back(CountingNode::make(factory, *leaves.back()));
        // Multiples of three get two pins and the others one, so a single unpin frees some nodes
        // and not others.
        pins.push_back(i % 3 == 0 ? 2 : 1);
        for (int p = 0; p < pins.back(); ++p)
            factory.pin(nodes.back());
    }

    // Every even node once, from the last to the first, then every fifth once more.
    for (int i = numNodes - 2; i >= 0; i -= 2)
        factory.unpin(nodes[i]), --pins[i];
    // Node 0 loses its second pin here and dies, while node 6 keeps one and lives. Node 10 had a
    // single pin, already gone, so the check skips it and the expected count never drops below
    // zero.
    for (int i = 0; i < numNodes; i += 5)
        if (pins[i] > 0)
            factory.unpin(nodes[i]), --pins[i];

    heap.collect();
    // The result is read from the counters, which outlive the nodes; a node itself may be gone by
    // now.
    for (int i = 0; i < numNodes; ++i)
        EXPECT_EQ(leaves[i]->destroyed, pins[i] > 0 ? 0 : 1) << "node " << i;

    for (int i = 0; i < numNodes; ++i)
        while (pins[i] > 0)
            factory.unpin(nodes[i]), --pins[i];

    heap.collect();
    for (int i = 0; i < numNodes; ++i)
        EXPECT_EQ(leaves[i]->destroyed, 1) << "node " << i;
}

TEST_F(HeapCollection, UnpinningANodeThatWasNeverPinnedChangesNothing)
{
    auto* kept = num(700);
    factory.pin(kept);
    // Neither call may touch the pin on 700. The integer 701 has no pin of its own, so the
    // collection frees it and one object remains.
    factory.unpin(num(701));
    factory.unpin(nullptr);

    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), 1);
    EXPECT_EQ(kept->getValue(), 700);
    factory.unpin(kept);
}

TEST_F(HeapCollection, SettingTheHeldNodeAgainChangesNothing)
{
    auto* value = num(800);
    PinnedObject holder(factory);
    holder.set(value);
    // Must not add a second pin: the single set(nullptr) below has to release the value, or the
    // final count would not be 0.
    holder.set(value);
    EXPECT_EQ(holder.getObject(), value);

    holder.set(nullptr);
    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), 0);
}

TEST_F(HeapCollection, AfterACollectionNoValueIsMarkedAndASecondCollectionFreesNothing)
{
    // This tuple is reached as the map's key, twice from the array and once from the inner tuple,
    // so marking and unmarking meet it repeatedly.
    auto* shared = tuple({num(100), str("s")});
    auto* root = array({shared, shared, tuple({shared})});
    auto* map = factory.makeMap();
    map->set(shared, root);

    PinnedObject holder(factory);
    holder.set(map);
    heap.collect();

    std::vector<const Object*> survivors{map, root, shared, shared->get(0), shared->get(1), root->get(2)};
    EXPECT_EQ(countMarked(survivors), 0);

    const int count = heap.getNumObjects();
    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), count);
    EXPECT_EQ(countMarked(survivors), 0);

    holder.set(nullptr);
}

TEST_F(HeapCollection, SharedSubValuesFortyLevelsDeepAreVisitedOncePerLevel)
{
    // Each level holds the level below twice and a counting leaf once: a walk
    // that revisits shared values would call the leaves 2^40 times.
    auto& counters = makeCounters();
    const Object* level = CountingNode::make(factory, counters);

    constexpr int depth = 40;
    for (int i = 0; i < depth; ++i)
        level = tuple({level, level, CountingNode::make(factory, counters)});

    PinnedObject holder(factory);
    holder.set(level);
    heap.collect();

    EXPECT_EQ(counters.destroyed, 0);
    // Each tuple passes the mark to its children on its first visit alone, which gives 42 calls
    // for 41 leaves.
    EXPECT_EQ(counters.markCalls, 2 + depth); // the bottom leaf twice, each level's own leaf once
    EXPECT_EQ(counters.unmarkCalls, 2 + depth);

    holder.set(nullptr);
    heap.collect();
    EXPECT_EQ(counters.destroyed, depth + 1);
    EXPECT_EQ(heap.getNumObjects(), 0);
}

TEST_F(HeapCollection, AnAdoptedHolderNodeIsDestroyedOnceNothingPinsIt)
{
    auto& counters = makeCounters();
    PinnedObject holder(factory);
    // Nothing holds the new node until the holder pins it, so no collection may run between the
    // two calls.
    holder.set(CountingNode::make(factory, counters));

    heap.collect();
    EXPECT_EQ(counters.destroyed, 0);

    holder.set(nullptr);
    heap.collect();
    EXPECT_EQ(counters.destroyed, 1);
}

TEST(HeapLifetime, DestroyingTheHeapCollectsEverythingNoLongerPinned)
{
    rt::MemoryPool pool(256 * 1024);
    // Declared outside the heap's scope because the nodes still write to these counters while the
    // heap is being destroyed.
    CountingNode::Counters loose, constantHolder;

    {
        Heap heap(pool);
        {
            ObjectFactory factory(heap);
            factory.makeBool(true);
            auto* t = factory.makeTuple(1);
            t->set(0, CountingNode::make(factory, loose));

            auto* kept = factory.makeTuple(1);
            kept->set(0, CountingNode::make(factory, constantHolder));
            factory.pin(kept);
            factory.unpin(kept);
        }
        // The boolean, two tuples and two leaves are still there: destroying the factory frees no
        // object, and that is left to the heap's own end.
        EXPECT_EQ(heap.getNumObjects(), 5);
    }

    EXPECT_EQ(loose.destroyed, 1);
    EXPECT_EQ(constantHolder.destroyed, 1);
}
