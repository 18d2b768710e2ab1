/*
 * Checks the undoable actions that add, remove and update clips of an arrangement. A test fills
 * the arrangement of its rig, builds an action through a factory function, runs perform and undo,
 * and compares the clip list by value and in order. The actions reach the arrangement through the
 * rig's shared accessor, so changing its target affects actions already built. Listeners are
 * declared after the rig, so they unregister before the arrangement is destroyed.
 */
#include "ClipsTestSupport.h"

#include "foundation/undo/AbstractAction.h"
#include "patch/clips/ClipActions.h"
#include "patch/clips/NoClipException.h"
#include "support/BroadcastCounter.h"

#include <map>

using arrange::Arrangement;
using arrange::ClipData;
using namespace clipsTest;

namespace
{

struct TestAccessor : Accessor<Arrangement>
{
    Arrangement* get() const override { return target; }
    Arrangement* target = nullptr;
};

struct ClipActionRig
{
    // The accessor points into this very object, so a copied rig would share an accessor still
    // aimed at the first one's arrangement.
    ClipActionRig() { access->target = &arrangement; }

    Arrangement arrangement;
    std::shared_ptr<TestAccessor> access = std::make_shared<TestAccessor>();
};

/** Counts the broadcasts of every clip of the arrangement as it is now. */
struct ClipBroadcasts : Broadcaster::Listener
{
    explicit ClipBroadcasts(Arrangement& arrangement)
    {
        for (const auto& clip : arrangement.getClips())
        {
            clip->addListener(this);
            clips.push_back(clip.get());
        }
    }
    ~ClipBroadcasts() override
    {
        // The kept pointers are raw, so the watched clips must still exist here: a test using this
        // may move clips but not remove them.
        for (auto* clip : clips)
            clip->removeListener(this);
    }
    void broadcasterChanged(Broadcaster&) override { ++count; }

    std::vector<arrange::Clip*> clips;
    int count = 0;
};

} // namespace

TEST(ClipActions, AddingAppendsInEntryOrderAndUndoTakesOutExactlyWhatWasAdded)
{
    ClipActionRig f;
    fill(f.arrangement, {{5, 960, 100}});
    const auto action = arrange::makeAddClipsAction({{1, 0, 960}, {2, 960, 480}}, f.access);

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(listOf(f.arrangement), (std::vector<ClipData>{{5, 960, 100}, {1, 0, 960}, {2, 960, 480}}));

    // The clip already at 960 is not the one the add made: it stays.
    ASSERT_TRUE(action->undo());
    EXPECT_EQ(listOf(f.arrangement), (std::vector<ClipData>{{5, 960, 100}}));

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(f.arrangement.size(), 3);

    const auto one = arrange::makeAddClipsAction(ClipData{7, 4000, 10}, f.access);
    ASSERT_TRUE(one->perform());
    EXPECT_EQ(f.arrangement.findClip(4000).getPatternId(), 7);
}

TEST(ClipActions, AnUndoneRemovalPutsTheClipsBackAtTheEndWithPatternAndLength)
{
    ClipActionRig f;
    fill(f.arrangement, {{1, 1920, 960}, {2, 0, 480}, {3, 960, 960}});
    ClipDisposals disposals(f.arrangement);

    // The starts are given in descending order, yet the clips go in ascending order and undo
    // appends them that way: a list with starts 1920, 0, 960 comes back as 960, 0, 1920.
    const auto action = arrange::makeRemoveClipsAction({1920, 0}, f.access);
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(listOf(f.arrangement), (std::vector<ClipData>{{3, 960, 960}}));
    EXPECT_EQ(disposals.starts, (std::vector<std::int64_t>{0, 1920})); // ascending start

    ASSERT_TRUE(action->undo());
    EXPECT_EQ(listOf(f.arrangement), (std::vector<ClipData>{{3, 960, 960}, {2, 0, 480}, {1, 1920, 960}}));

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(f.arrangement.size(), 1);
}

TEST(ClipActions, ARemovalNamingNoClipIsRefusedWhenBuilt)
{
    ClipActionRig f;
    fill(f.arrangement, {{1, 0, 960}});

    // 10 lies inside the clip [0, 960) but is not a start, so it names nothing. The clip at 0
    // stays too, since the throw comes before any perform.
    EXPECT_THROW(arrange::makeRemoveClipsAction({0, 10}, f.access), arrange::NoClipException);
    EXPECT_EQ(f.arrangement.size(), 1);
}

TEST(ClipActions, AdjacentClipsMovedTogetherEachLandWithTheirOwnData)
{
    // A [0, 960) and B [960, 1920) moved by +960: A lands on B's old start.
    const ClipData a{1, 0, 960}, b{2, 960, 960};
    const ClipData movedA{1, 960, 960}, movedB{2, 1920, 960};

    // Both list orders are tried because a search by start can go wrong halfway: once A is at 960,
    // looking there for the clip to move to 1920 could pick A again and leave B behind.
    for (const auto& order : {std::vector<ClipData>{a, b}, std::vector<ClipData>{b, a}})
    {
        ClipActionRig f;
        fill(f.arrangement, order);
        ClipBroadcasts clipBroadcasts(f.arrangement);
        BroadcastCounter arrangementBroadcasts(static_cast<Broadcaster&>(f.arrangement));

        const auto action = arrange::makeBroadcastArrangementChangeAction(
            f.access, arrange::makeUpdateClipsAction({{a, movedA}, {b, movedB}}, f.access));

        ASSERT_TRUE(action->perform());
        EXPECT_EQ(f.arrangement.findClip(960).getData(), movedA);
        EXPECT_EQ(f.arrangement.findClip(1920).getData(), movedB);
        EXPECT_EQ(f.arrangement.size(), 2);
        // The total over both clips, so one broadcast for each move.
        EXPECT_EQ(clipBroadcasts.count, 2);
        EXPECT_EQ(arrangementBroadcasts.count, 1);

        ASSERT_TRUE(action->undo());
        EXPECT_EQ(listOf(f.arrangement), order);
        EXPECT_EQ(arrangementBroadcasts.count, 2);

        ASSERT_TRUE(action->perform());
        EXPECT_EQ(f.arrangement.findClip(1920).getData(), movedB);
    }
}

TEST(ClipActions, UndoFindsTheMovedClipEvenWhereAnUntouchedClipSharesItsStart)
{
    ClipActionRig f;
    fill(f.arrangement, {{2, 960, 960}, {1, 0, 960}});
    const auto before = listOf(f.arrangement);

    // Moved onto the start of a clip that stays: both start at 960 until undo.
    const auto action =
        arrange::makeUpdateClipsAction({{ClipData{1, 0, 960}, ClipData{1, 960, 480}}}, f.access);
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(listOf(f.arrangement), (std::vector<ClipData>{{2, 960, 960}, {1, 960, 480}}));
    // Two clips start at 960 now, so undo must tell them apart by more than the start: pattern 1
    // goes back to 0 with length 960, pattern 2 stays put.
    ASSERT_TRUE(action->undo());
    EXPECT_EQ(listOf(f.arrangement), before);
}

TEST(ClipActions, AnUpdateNamingNoClipChangesNothing)
{
    ClipActionRig f;
    fill(f.arrangement, {{1, 0, 960}, {2, 960, 960}});
    const auto before = listOf(f.arrangement);

    // The first entry (start 0) would be handled before the one that names no clip.
    const auto action = arrange::makeUpdateClipsAction(
        {{ClipData{1, 0, 960}, ClipData{1, 100, 960}}, {ClipData{9, 5000, 1}, ClipData{9, 6000, 1}}},
        f.access);

    try
    {
        // A missing clip is reported by a throw, not by a false return. FAIL leaves the test at
        // once, so the comparison at the end is not reached without the exception.
        action->perform();
        FAIL() << "no clip starts at 5000";
    }
    catch (const arrange::NoClipException& e)
    {
        EXPECT_STREQ(e.what(), "Invalid clip position");
    }
    EXPECT_EQ(listOf(f.arrangement), before);
}

TEST(ClipActions, TheBroadcastWrapperPassesFailureOnSilentlyAndAMissingArrangementFails)
{
    ClipActionRig f;
    BroadcastCounter broadcasts(static_cast<Broadcaster&>(f.arrangement));

    struct Failing : AbstractAction
    {
        bool perform() override { return false; }
        bool undo() override { return false; }
    };
    const auto wrapped = arrange::makeBroadcastArrangementChangeAction(f.access, std::make_shared<Failing>());
    EXPECT_FALSE(wrapped->perform());
    EXPECT_FALSE(wrapped->undo());
    // A false result from the inner action passes through without notifying the arrangement's
    // listeners.
    EXPECT_EQ(broadcasts.count, 0);

    const auto add = arrange::makeAddClipsAction(ClipData{1, 0, 10}, f.access);
    // The add was built with a target present; perform looks it up again and returns false on
    // null. A removal resolves its clips while being built, so there the same null shows up as an
    // exception.
    f.access->target = nullptr;
    EXPECT_FALSE(add->perform());
    EXPECT_THROW(arrange::makeRemoveClipsAction({0}, f.access), arrange::NoClipException);
    f.access->target = &f.arrangement;
    EXPECT_EQ(f.arrangement.size(), 0);
}
