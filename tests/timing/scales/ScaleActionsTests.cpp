/*
 * Checks the undoable edits of the user scales and the table a conduit passes from the library to
 * a reader. Making an action changes nothing; perform and undo each change the library and notify
 * its listeners once, and a refused action does neither. The conduit publishes a new table on a
 * notification, and the reader sees it only after takeNewest.
 */
#include "timing/scales/ScaleActions.h"
#include "timing/scales/ScalesConduit.h"

#include "support/CountingListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using namespace scale;

class ScaleEdits : public ::testing::Test
{
protected:
    ScaleEdits()
    {
        scales.addBuiltInScales();
        scales.addListener(&listener);
    }
    // Members are destroyed in reverse order, so the listener goes before scales and must be taken
    // off first.
    ~ScaleEdits() override { scales.removeListener(&listener); }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> result;
        for (int i = 0; i < scales.getNumUserScales(); ++i)
            result.push_back(scales.getUserScale(i)->getName());
        return result;
    }

    Scales scales;
    testsupport::CountingListener listener;
};

TEST_F(ScaleEdits, removingSeveralScalesUndoesToTheOldOrder)
{
    for (const char* name : {"A", "B", "C", "D"})
        scales.addUserScale(std::make_unique<Scale>(name, Mask(1)));

    // Both indices refer to the list before the removal, A and C. If A went first and index 2 were
    // then used as it is, D would go instead of C.
    const auto action = makeRemoveScalesAction(scales, {0, 2});
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(names(), (std::vector<juce::String>{"B", "D"}));
    // One notification for the whole removal; adding the four scales directly caused none.
    EXPECT_EQ(listener.count, 1);

    ASSERT_TRUE(action->undo());
    EXPECT_EQ(names(), (std::vector<juce::String>{"A", "B", "C", "D"}));
    EXPECT_EQ(listener.count, 2);
}

TEST_F(ScaleEdits, addingUndoesAndRedoes)
{
    const auto action = makeAddScaleAction(scales, "Mine", Mask(145));
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(scales.getNumUserScales(), 1);
    ASSERT_TRUE(action->undo());
    EXPECT_EQ(scales.getNumUserScales(), 0);
    // The same action is performed again, so it must keep its name and mask after an undo. 145 is
    // 1 + 16 + 128, degrees 0, 4 and 7.
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(scales.getUserScale(0)->getMask().to_ulong(), 145u);
    EXPECT_EQ(listener.count, 3);
}

TEST_F(ScaleEdits, aScaleWithoutAnyNoteIsRefused)
{
    const auto action = makeAddScaleAction(scales, "Nothing", Mask());
    EXPECT_FALSE(action->perform());
    EXPECT_EQ(scales.getNumUserScales(), 0);
    EXPECT_EQ(listener.count, 0);
}

// An edit differs from an add here: the empty mask becomes 1, the root alone, instead of being
// refused. Undo brings back the full old mask.
TEST_F(ScaleEdits, editingToAnEmptyMaskKeepsTheRoot)
{
    scales.addUserScale(std::make_unique<Scale>("Old", Mask(1453)));
    const auto action = makeEditScaleAction(scales, 0, "New", Mask());
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(scales.getUserScale(0)->getName(), "New");
    EXPECT_EQ(scales.getUserScale(0)->getMask().to_ulong(), 1u);
    EXPECT_EQ(listener.count, 1);

    ASSERT_TRUE(action->undo());
    EXPECT_EQ(scales.getUserScale(0)->getName(), "Old");
    EXPECT_EQ(scales.getUserScale(0)->getMask().to_ulong(), 1453u);
    EXPECT_EQ(listener.count, 2);
}

TEST_F(ScaleEdits, indicesThatNameNoScaleAreRefused)
{
    scales.addUserScale(std::make_unique<Scale>("Only", Mask(1)));
    EXPECT_FALSE(makeEditScaleAction(scales, 3, "x", Mask(1))->perform());
    // Index 0 is valid and 1 is not. The whole removal is refused, so "Only" stays.
    EXPECT_FALSE(makeRemoveScalesAction(scales, {0, 1})->perform());
    EXPECT_EQ(scales.getNumUserScales(), 1);
}

TEST_F(ScaleEdits, theConduitFindsNothingUntilTheLibraryFirstNotifies)
{
    Scales library;
    // The library is still empty here, and adding the built-ins does not notify, so the conduit's
    // table stays empty until setDefault.
    ScalesConduit conduit(library);
    library.addBuiltInScales();

    conduit.takeNewest();
    EXPECT_EQ(conduit.findScale("Major"), nullptr);

    library.setDefault();
    conduit.takeNewest();
    const auto* entry = conduit.findScale("Major");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mask, 2741u);
    EXPECT_EQ(conduit.findScale("major"), nullptr);
}

TEST_F(ScaleEdits, aUserScaleHidesTheBuiltInInTheConduit)
{
    ScalesConduit conduit(scales);
    ASSERT_TRUE(makeAddScaleAction(scales, "Major", Mask(1))->perform());

    // Several notifications between two blocks: only the newest table counts.
    ASSERT_TRUE(makeAddScaleAction(scales, "Other", Mask(3))->perform());
    // One call skips the table in between. Both names are found because each table holds the whole
    // library, not just the last change.
    conduit.takeNewest();
    EXPECT_EQ(conduit.findScale("Major")->mask, 1u);
    EXPECT_EQ(conduit.findScale("Other")->mask, 3u);

    // The next publication frees what the reader has moved past; the current table stays readable.
    scales.setDefault();
    EXPECT_EQ(conduit.findScale("Other")->mask, 3u);
    conduit.takeNewest();
    EXPECT_EQ(conduit.findScale("Other")->mask, 3u);
}

TEST_F(ScaleEdits, aReaderThreadSeesWholeTablesWhileTheLibraryChanges)
{
    // Built after the built-ins are in, since the reader may look for "Major" before the first
    // edit notifies.
    ScalesConduit conduit(scales);
    std::atomic<bool> done{false};
    // "Major" is never edited, so each miss or wrong mask means a table was seen incomplete or
    // after it was freed.
    std::atomic<int> missing{0};

    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                conduit.takeNewest();
                const auto* entry = conduit.findScale("Major");
                if (entry == nullptr || entry->mask != 2741u)
                    ++missing;
            }
        });

    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_TRUE(makeAddScaleAction(scales, "User", Mask(5))->perform());
        // The list is empty after each round, so index 0 is the scale just added.
        ASSERT_TRUE(makeRemoveScalesAction(scales, {0})->perform());
    }

    done = true;
    reader.join();
    EXPECT_EQ(missing.load(), 0);
}

} // namespace
