/*
 * Checks how the patch's operators and cables become a runtime snapshot, and when the running
 * sequencer takes that snapshot over. The tests change the patch through a rig and call rebuild(),
 * which tells whether a new snapshot was posted; process() then runs samples, and the change takes
 * effect at the first tick among them. Removed cables and operators outlive their removal until
 * the sequencer has let go of them, so several tests step through rebuild, a sample without a
 * tick, and a longer run with one. A few tests call RuntimeSnapshot::build directly to compare
 * snapshots or lists without posting.
 */
#include "SequencerRig.h"

#include "values/attributes/AttrString.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace seqtest;

namespace
{

// Keeps the order of the list, so a list of pointers can be compared with the snapshot's id
// vectors. The pointers must not be null.
std::vector<int> idsOf(const std::vector<Operator*>& ops)
{
    std::vector<int> ids;
    for (auto* op : ops)
        ids.push_back(op->getId());
    return ids;
}

struct BroadcastCounter : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

/** Runs the message loop on this thread until done() or about five seconds passed. */
bool runMessageLoopUntil(const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    // Dispatches in slices of 5 ms, so the condition is looked at again soon after a message has
    // been handled.
    while (!done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);

    // Asks once more instead of reporting a timeout, so a condition met in the last slice still
    // counts.
    return done();
}

} // namespace

TEST(RuntimeSnapshot, operatorsAreProcessedTopToBottomThenLeftToRight)
{
    SequencerRig rig;
    auto* first = rig.add(100, 50);
    auto* second = rig.add(10, 50);
    auto* third = rig.add(10, 10);
    rig.builder.rebuild();

    const auto* snapshot = rig.builder.getLastPosted();
    ASSERT_NE(snapshot, nullptr);
    // The vertical position decides first: 10 comes before 50. The two at height 50 are then
    // ordered by their horizontal position, 10 before 100, which reverses the order in which they
    // were added.
    const std::vector<int> expected = {third->getId(), second->getId(), first->getId()};
    EXPECT_EQ(snapshot->processingOrderIds, expected);
    EXPECT_EQ(snapshot->tickOrderIds, expected);
    EXPECT_EQ(idsOf(snapshot->tickList), expected);
    EXPECT_EQ(idsOf(snapshot->blockStartList), expected);
    EXPECT_EQ(rig.processingOrder.getPosition(third->getId()), 0);
    EXPECT_EQ(rig.processingOrder.getPosition(first->getId()), 2);
    // An id that is not in the order gives -1.
    EXPECT_EQ(rig.processingOrder.getPosition(12345), -1);
}

TEST(RuntimeSnapshot, aMacrosContentsFollowItInProcessingAndPrecedeItInResetOrder)
{
    SequencerRig rig;
    auto* c = rig.add(0, 100);
    auto* macro = rig.add(0, 0, 0, macroType);
    // The two inner operators lie at 50 and 10 inside the macro and are added after c, so neither
    // age nor insertion order can explain the expected lists.
    auto* b = rig.add(0, 50, macro->getId());
    auto* a = rig.add(0, 10, macro->getId());
    rig.builder.rebuild();

    const auto* snapshot = rig.builder.getLastPosted();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->processingOrderIds,
              (std::vector<int>{macro->getId(), a->getId(), b->getId(), c->getId()}));
    // The macro moves behind its contents and so sits at position 2, while c, outside it, stays
    // last in both orders.
    EXPECT_EQ(snapshot->resetOrderIds,
              (std::vector<int>{a->getId(), b->getId(), macro->getId(), c->getId()}));
    EXPECT_EQ(idsOf(snapshot->resetList), snapshot->resetOrderIds);
    EXPECT_EQ(rig.resetOrder.getPosition(macro->getId()), 2);
}

TEST(RuntimeSnapshot, anOutletServesOperatorsInProcessingOrderAndInletsInPinOrder)
{
    SequencerRig rig;
    auto* source = rig.add(0, 0);
    auto* d = rig.add(0, 200);
    auto* e = rig.add(0, 100);
    // Connected in the order d in1, d in0, e in1, which is the reverse of the expected delivery: e
    // lies higher than d and goes first, then d's inlets go by number.
    rig.connect(source, 0, d, 1);
    rig.connect(source, 0, d, 0);
    rig.connect(source, 0, e, 1);
    rig.builder.rebuild();

    std::vector<std::string> log;
    d->log = &log;
    e->log = &log;
    source->sendOnTick = true;
    // One sample is enough, as the first tick falls on the first sample.
    rig.process(1);

    const auto expected =
        std::vector<std::string>{std::to_string(e->getId()) + " in1", std::to_string(d->getId()) + " in0",
                                 std::to_string(d->getId()) + " in1"};
    // Guards the iterator range below, which would run past the end of a shorter log.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3), expected);
}

TEST(RuntimeSnapshot, movingAnOperatorPostsASnapshotAndRenamingPostsNothing)
{
    SequencerRig rig;
    auto* upper = rig.add(0, 0);
    auto* lower = rig.add(0, 100);
    rig.builder.rebuild();

    BroadcastCounter orderViews;
    rig.processingOrder.addListener(&orderViews);
    const auto* before = rig.builder.getLastPosted();

    // The name takes no part in the comparison of snapshots, so the rebuilt one equals the posted
    // one and the old pointer stays current.
    upper->getNameAttribute()->setValue("renamed");
    EXPECT_FALSE(rig.builder.rebuild());
    EXPECT_EQ(rig.builder.getLastPosted(), before);
    EXPECT_EQ(orderViews.count, 0);

    // From height 0 to 200, past the other operator at 100, so the two swap places and the order
    // view announces one change.
    upper->moveTo(0, 200);
    EXPECT_TRUE(rig.builder.rebuild());
    EXPECT_NE(rig.builder.getLastPosted(), before);
    EXPECT_EQ(orderViews.count, 1);
    EXPECT_EQ(rig.processingOrder.getPosition(lower->getId()), 0);
    EXPECT_EQ(rig.processingOrder.getPosition(upper->getId()), 1);
    // The listener is a local that dies before the rig, so it has to be unregistered while both
    // exist.
    rig.processingOrder.removeListener(&orderViews);
}

TEST(RuntimeSnapshot, anEqualSnapshotIsDiscardedAndLeavesErrorMarksWhileANewOneClearsThem)
{
    SequencerRig rig;
    auto* op = rig.add(0, 0);
    rig.builder.rebuild();

    // The mark must survive a rebuild that finds nothing new; otherwise an error display would
    // vanish without any change to the patch.
    op->markError(0);
    EXPECT_FALSE(rig.builder.rebuild());
    EXPECT_TRUE(op->hasError());

    rig.add(0, 100);
    EXPECT_TRUE(rig.builder.rebuild());
    EXPECT_FALSE(op->hasError());
}

TEST(RuntimeSnapshot, snapshotsWithTheSameStructureAreEqualAndAnyListDifferenceIsNot)
{
    SequencerRig rig;
    auto* a = rig.add(0, 0);
    auto* b = rig.add(0, 100);
    rig.connect(a, 0, b, 0);
    rig.builder.rebuild();

    const auto ops = rig.patch.getAllOperators();
    auto one = RuntimeSnapshot::build(ops, rig.connections.getLive(), false);
    // Differs from the first build only in the last argument, which therefore has no part in
    // equality.
    auto two = RuntimeSnapshot::build(ops, rig.connections.getLive(), true);
    EXPECT_TRUE(one->equals(*two));

    // Same operators without the cable, so the routes alone make the difference. The next pair has
    // no routes on either side and differs in its operators.
    auto noRoutes = RuntimeSnapshot::build(ops, {}, false);
    EXPECT_FALSE(one->equals(*noRoutes));

    auto fewer = RuntimeSnapshot::build({a}, {}, false);
    EXPECT_FALSE(noRoutes->equals(*fewer));
}

TEST(RuntimeSnapshot, removedCablesArePostedAsOneBatchAndAppliedAtTheNextTick)
{
    SequencerRig rig;
    auto* a = rig.add(0, 0);
    auto* b = rig.add(0, 100);
    auto* c = rig.add(0, 200);
    rig.connect(a, 0, b, 0);
    rig.connect(a, 0, c, 0);
    rig.builder.rebuild();
    rig.process(64);
    ASSERT_TRUE(a->getOutlet(0)->isConnected());

    // Looked up before the removal, because the cables are no longer part of the patch afterwards.
    // The objects stay readable while they are retired, and the pointers are not used after the
    // last rebuild.
    auto* toB = rig.connections.find({a->getId(), 0, b->getId(), 0, 0});
    auto* toC = rig.connections.find({a->getId(), 0, c->getId(), 0, 0});
    rig.patch.removeCable({a->getId(), 0, b->getId(), 0, 0});
    rig.patch.removeCable({a->getId(), 0, c->getId(), 0, 0});
    rig.builder.rebuild();

    EXPECT_EQ(rig.connections.getNumRetired(), 2);
    EXPECT_FALSE(toB->isFinished());

    // One sample with no tick in it: nothing changes yet.
    rig.process(1);
    EXPECT_TRUE(a->getOutlet(0)->isConnected());
    EXPECT_FALSE(toB->isFinished());

    // Long enough to hold a tick, at which both removals are applied together.
    rig.process(64);
    EXPECT_TRUE(toB->isFinished());
    EXPECT_TRUE(toC->isFinished());
    EXPECT_FALSE(a->getOutlet(0)->isConnected());

    // Retired connections are let go by a rebuild, and only once the sequencer has finished with
    // them, which is why the count was still 2 earlier.
    rig.builder.rebuild();
    EXPECT_EQ(rig.connections.getNumRetired(), 0);
}

TEST(RuntimeSnapshot, connectionChangesOfOneRebuildTravelTogether)
{
    SequencerRig rig;
    auto* a = rig.add(0, 0);
    auto* b = rig.add(0, 100);
    rig.connect(a, 0, b, 0);
    rig.connect(a, 0, b, 1);
    rig.builder.rebuild();

    rig.patch.removeCable({a->getId(), 0, b->getId(), 0, 0});
    rig.patch.removeCable({a->getId(), 0, b->getId(), 1, 0});
    rig.builder.rebuild();

    std::vector<size_t> batchSizes;
    // Takes the batches out of the queue in place of the sequencer, which never runs here. One
    // entry of size 2 shows that both removals share a batch and that the first rebuild, which
    // only added cables, queued none.
    rig.changes.takeEach([&](ConnectionChangeBatch& batch) { batchSizes.push_back(batch.size()); });
    EXPECT_EQ(batchSizes, std::vector<size_t>{2});

    // A rebuild that retires nothing posts no batch.
    rig.add(0, 300);
    rig.builder.rebuild();
    EXPECT_FALSE(rig.changes.hasPending());
}

TEST(RuntimeSnapshot, aDeletedOperatorIsDetachedFirstEmptiedAtABlockEndAndOnlyThenDestroyed)
{
    // Comes before the rig so that the message manager exists for the rig's whole life; the
    // destruction at the end arrives through the message loop.
    juce::ScopedJuceInitialiser_GUI juceRunning;
    SequencerRig rig;
    auto* a = rig.add(0, 0);
    auto* doomed = rig.add(0, 100);
    int destroyed = 0;
    // The probe reports its destruction through this pointer, so the count can be read after the
    // operator itself is gone.
    doomed->destroyed = &destroyed;
    rig.connect(a, 0, doomed, 0);
    rig.builder.rebuild();
    rig.process(64);

    rig.patch.removeCable({a->getId(), 0, doomed->getId(), 0, 0});
    rig.patch.deleteOperator(doomed->getId());
    rig.builder.rebuild();
    EXPECT_EQ(destroyed, 0);

    // A block without a tick neither applies the cable change nor installs the
    // snapshot, so the operator is not touched.
    rig.process(1);
    EXPECT_EQ(doomed->runStateReleases, 0);
    EXPECT_TRUE(a->getOutlet(0)->isConnected());

    rig.process(64);
    EXPECT_FALSE(a->getOutlet(0)->isConnected());
    // The operator has given up its run state and is out of the installed snapshot, yet it still
    // exists: the audio side never deletes it, and the pointer may be read up to here.
    EXPECT_EQ(doomed->runStateReleases, 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(rig.sequencer->getSnapshot()->findOperator(doomed->getId()), nullptr);

    EXPECT_TRUE(runMessageLoopUntil([&] { return destroyed == 1; }));
}

TEST(RuntimeSnapshot, whileATransactionIsOpenNothingIsBuiltAndCompletingItBuildsOnce)
{
    SequencerRig rig;
    rig.builder.rebuild();
    const auto* before = rig.builder.getLastPosted();

    // Between the two calls of set() the patch passes through states with one operator or without
    // the cable, and neither may be posted.
    rig.transaction.set(true);
    auto* a = rig.add(0, 0);
    EXPECT_FALSE(rig.builder.rebuild());
    auto* b = rig.add(0, 100);
    rig.connect(a, 0, b, 0);
    EXPECT_FALSE(rig.builder.rebuild());
    EXPECT_EQ(rig.builder.getLastPosted(), before);

    rig.transaction.set(false);
    EXPECT_TRUE(rig.builder.rebuild());
    const auto* after = rig.builder.getLastPosted();
    // Both operators and the cable arrive in one snapshot, although they were added around refused
    // rebuilds.
    EXPECT_EQ(after->operators.size(), 2u);
    EXPECT_EQ(after->routes.size(), 1u);
}

TEST(RuntimeSnapshot, operatorsJoinOnlyTheListsTheirFlagsAskFor)
{
    struct Quiet : ProbeOp
    {
        // The first argument is the id, 50, which the tick list is checked for below.
        Quiet(const CommonOpObjs& common) : ProbeOp(50, 50, probeType, nullptr, common)
        {
            // Leaves the tick as the only runtime list this operator asks for, whereas the
            // ordinary probe asks for the others checked here as well.
            setRuntimeFlags(wantsTick);
            setGraphFlags(drawsHeaderBand);
        }
    };

    SequencerRig rig;
    Quiet quiet(rig.common);
    auto* busy = rig.add(0, 0);
    // Built directly because the quiet operator lives on the stack and was never added to the
    // patch.
    auto snapshot = RuntimeSnapshot::build({busy, &quiet}, {}, false);

    EXPECT_EQ(idsOf(snapshot->tickList), (std::vector<int>{busy->getId(), 50}));
    for (auto* list : {&snapshot->blockStartList, &snapshot->tickHookList, &snapshot->memoryShareList,
                       &snapshot->resetList, &snapshot->pollList, &snapshot->collectionHintList})
        EXPECT_EQ(idsOf(*list), std::vector<int>{busy->getId()});
    EXPECT_TRUE(snapshot->argumentList.empty());
}
