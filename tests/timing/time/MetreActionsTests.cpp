/*
 * Checks that edits to a Metre made through actions can be undone and redone, and that each step
 * notifies listeners once. A test builds an action, performs it and files it in the history, then
 * steps back and forth while the fixture's listener counts broadcasts. Values set directly on the
 * Metre bypass the history and serve as the state an undo must return to.
 */
#include "timing/time/MetreActions.h"

#include "foundation/undo/UndoHistory.h"

#include "support/CountingListener.h"

#include <gtest/gtest.h>

namespace
{

using metre::TimeSignature;

struct Flag : UndoHistory::ModifiedFlag
{
    bool isSet() const override { return value; }
    void set(bool modified) override { value = modified; }
    bool value = false;
};

class MetreActions : public ::testing::Test
{
protected:
    // The destructor unregisters the listener because it is declared after the Metre and so is
    // destroyed before it.
    MetreActions() { metre.addListener(&listener); }
    ~MetreActions() override { metre.removeListener(&listener); }

    // What the action handler does: perform, and keep the action when it applied.
    void perform(const std::shared_ptr<AbstractAction>& action)
    {
        // A failed ASSERT returns from this helper only: the action is not filed, but the calling
        // test runs on.
        ASSERT_TRUE(action->perform());
        history.add(action, false);
    }

    // One perform, undo or redo must broadcast exactly once.
    template <typename Step>
    void expectOneBroadcast(Step&& step)
    {
        // The difference is compared, since direct edits made earlier in a test also raise the
        // count.
        const auto before = listener.count;
        step();
        EXPECT_EQ(listener.count, before + 1);
    }

    // Inside the tests this member hides the namespace of the same name, yet
    // metre::makeSetTempoAction still resolves, because lookup before :: ignores variables.
    Metre metre;
    testsupport::CountingListener listener;
    // Must stay above the history, which is constructed from it.
    Flag flag;
    UndoHistory history{flag};
};

TEST_F(MetreActions, settingASignatureWhereOneWasUndoesToTheOldOne)
{
    metre.setTimeSignature(8, {7, 8});
    expectOneBroadcast([&] { perform(metre::makeSetTimeSigAction(metre, 8, {3, 4})); });
    EXPECT_EQ(metre.getTimeSignatures().at(8), TimeSignature(3, 4));

    expectOneBroadcast([&] { EXPECT_TRUE(history.undo()); });
    EXPECT_EQ(metre.getTimeSignatures().at(8), TimeSignature(7, 8));

    expectOneBroadcast([&] { EXPECT_TRUE(history.redo()); });
    EXPECT_EQ(metre.getTimeSignatures().at(8), TimeSignature(3, 4));
}

TEST_F(MetreActions, settingASignatureWhereNoneWasUndoesToNothing)
{
    perform(metre::makeSetTimeSigAction(metre, 8, {3, 4}));
    expectOneBroadcast([&] { EXPECT_TRUE(history.undo()); });
    // Undo has to erase the entry, not leave some default signature at bar 8.
    EXPECT_EQ(metre.getTimeSignatures().count(8), 0u);
}

TEST_F(MetreActions, tempoEditsUndoAndRedo)
{
    expectOneBroadcast([&] { perform(metre::makeSetTempoAction(metre, 0, 140.0)); });
    expectOneBroadcast([&] { EXPECT_TRUE(history.undo()); });
    // 120 is what a new Metre holds at bar 0.
    EXPECT_DOUBLE_EQ(metre.getTempos().at(0), 120.0);
    expectOneBroadcast([&] { EXPECT_TRUE(history.redo()); });
    EXPECT_DOUBLE_EQ(metre.getTempos().at(0), 140.0);
}

TEST_F(MetreActions, removingATempoUndoesToTheRemovedValue)
{
    metre.setTempo(12, 90.0);
    expectOneBroadcast([&] { perform(metre::makeRemoveTempoAction(metre, 12)); });
    EXPECT_EQ(metre.getTempos().count(12), 0u);
    expectOneBroadcast([&] { EXPECT_TRUE(history.undo()); });
    EXPECT_DOUBLE_EQ(metre.getTempos().at(12), 90.0);
}

TEST_F(MetreActions, removingWhatIsNotThereChangesNothingButStillBroadcastsEachWay)
{
    // This is a copy, so later edits to the Metre cannot change what the final comparison expects.
    const auto before = metre.getTimeSignatures();
    expectOneBroadcast([&] { perform(metre::makeRemoveTimeSigAction(metre, 5)); });
    expectOneBroadcast([&] { EXPECT_TRUE(history.undo()); });
    EXPECT_EQ(metre.getTimeSignatures(), before);

    metre.setTimeSignature(6, {5, 4});
    perform(metre::makeRemoveTimeSigAction(metre, 6));
    EXPECT_EQ(metre.getTimeSignatures().count(6), 0u);
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(metre.getTimeSignatures().at(6), TimeSignature(5, 4));
}

TEST_F(MetreActions, settingTheSameValueStillBroadcastsOnce)
{
    // Bar 0 already holds 120, so neither the edit nor its undo changes a value, and both must
    // still notify.
    expectOneBroadcast([&] { perform(metre::makeSetTempoAction(metre, 0, 120.0)); });
    expectOneBroadcast([&] { EXPECT_TRUE(history.undo()); });
}

} // namespace
