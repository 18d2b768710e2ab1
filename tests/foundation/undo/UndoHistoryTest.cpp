/*
 * Checks the undo history: a list of performed actions with a cursor that undo moves back and redo
 * moves forward. The fixture performs an action, sets the modified flag and then adds the action,
 * since the history only records what has already happened. A clock held in a plain variable
 * decides whether a new action melds into the newest one. Further tests cover the modified flag,
 * steps that fail, and snapshots that bring back an earlier list and cursor. Weak pointers show
 * when the history has let go of an action.
 */
#include "foundation/undo/UndoHistory.h"

#include "TestActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace
{

// Stands in for the document's modified state. Tests read and change the value directly to play
// the part of saving.
struct FakeModifiedFlag : UndoHistory::ModifiedFlag
{
    bool isSet() const override { return value; }
    void set(bool modified) override { value = modified; }
    bool value = false;
};

// The action handler's part: perform, then record with the caller's meld flag.
struct HistoryFixture : ::testing::Test
{
    TestDocument document;
    FakeModifiedFlag modified;
    // The clock in milliseconds. It stands still unless a test moves it, so edits made in a row
    // fall within the meld window.
    std::uint32_t now = 10'000;
    // Uses the flag and the clock above, so it is declared after them. The lambda reads the
    // current value of now at each call.
    UndoHistory history{modified, [this] { return now; }};

    std::shared_ptr<SetValue> edit(const std::string& key, int newValue, bool allowMeld = true)
    {
        // The old value is what the document holds right now, so undo returns to it. A key not
        // seen before starts at 0.
        auto action = std::make_shared<SetValue>(document, key, document.values[key], newValue);
        record(action, allowMeld);
        return action;
    }

    void record(const std::shared_ptr<AbstractAction>& action, bool allowMeld)
    {
        // The action must already be performed when it is added, because the history's next move
        // on it is an undo.
        EXPECT_TRUE(action->perform());
        modified.set(true);
        history.add(action, allowMeld);
    }

    // Counts the steps left before the cursor. This is how the tests tell a melded edit, one step,
    // from separate ones.
    int undoAll()
    {
        int steps = 0;

        while (history.undo())
            ++steps;

        return steps;
    }
};

} // namespace

TEST_F(HistoryFixture, AnEmptyHistoryCanNeitherUndoNorRedo)
{
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
}

TEST_F(HistoryFixture, MeldingDependsOnTheTimeSinceThePreviousAdd)
{
    struct Case
    {
        std::uint32_t start;
        std::uint32_t gap;
        int expectedSteps;
    };

    // A gap of 500 still melds and 501 does not. From 0xffffff00, adding 500 wraps the counter to
    // 244, and only an unsigned difference still gives 500.
    const std::vector<Case> cases = {
        {10'000, 0, 1},         {10'000, 500, 1},
        {10'000, 501, 2},       {0xffff'ff00u, 500, 1}, // across the counter's wrap-around
        {0xffff'ff00u, 501, 2},
    };

    for (const auto& testCase : cases)
    {
        // The case before left its undone actions in the list, so each case starts from an empty
        // history.
        history.clear();
        now = testCase.start;
        edit("a", 1);
        now = testCase.start + testCase.gap;
        edit("a", 2);

        EXPECT_EQ(undoAll(), testCase.expectedSteps) << "gap " << testCase.gap << " from " << testCase.start;
        EXPECT_EQ(document.values["a"], 0);
    }
}

TEST_F(HistoryFixture, TheWindowRunsFromThePreviousAddSoASteadyDragStaysOneStep)
{
    for (int i = 1; i <= 10; ++i)
    {
        edit("a", i);
        // The first and last edit are 3600 ms apart, far beyond the window, but each comes only
        // 400 ms after the one before.
        now += 400;
    }

    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(document.values["a"], 0);
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(document.values["a"], 10);
}

TEST_F(HistoryFixture, NothingMeldsWhenAnyConditionIsMissing)
{
    edit("a", 1);
    edit("a", 2, false);
    EXPECT_EQ(undoAll(), 2) << "meld not allowed";

    history.clear();
    edit("a", 1);
    edit("b", 1);
    EXPECT_EQ(undoAll(), 2) << "the newest action refuses";

    history.clear();
    edit("a", 1);
    // Starts at 1, the value the edit before has set, so the two would fit together if the new
    // action could meld.
    record(std::make_shared<PlainSetValue>(document, "a", 1, 2), true);
    EXPECT_EQ(undoAll(), 2) << "the new action is not meldable";

    history.clear();
    record(std::make_shared<PlainSetValue>(document, "a", 0, 1), true);
    edit("a", 2);
    EXPECT_EQ(undoAll(), 2) << "the newest action is not meldable";
}

TEST_F(HistoryFixture, AnActionWhoseMeldTestThrowsIsStillRecordedAsAStepOfItsOwn)
{
    // The newest action's target is gone, so asking it about melding fails.
    struct TargetGone : SetValue
    {
        using SetValue::SetValue;
        // Throws the same error an accessor gives for a missing target. Adding must treat it as a
        // refusal, or an edit already made to the document would go unrecorded.
        bool canMeldWith(const MeldableAction*) const override { throw std::bad_cast(); }
    };

    record(std::make_shared<TargetGone>(document, "a", 0, 1), true);
    EXPECT_NO_THROW(edit("b", 1));

    EXPECT_TRUE(history.undo());
    EXPECT_EQ(document.values["b"], 0);
    EXPECT_EQ(document.values["a"], 1);
}

TEST_F(HistoryFixture, AnAddIntoAnEmptyHistoryAppends)
{
    edit("a", 1);

    EXPECT_TRUE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST_F(HistoryFixture, AnAddAfterAnUndoDropsTheRedoTailAndAppendsWithoutMelding)
{
    // Melding is switched off because the clock does not move, and the two edits would otherwise
    // become one step.
    edit("a", 1, false);
    auto second = edit("a", 2, false);
    std::weak_ptr<SetValue> dropped = second;
    // With the local pointer released, the history is the only owner, so an expired weak pointer
    // proves that the action was dropped.
    second.reset();

    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(history.canRedo());

    edit("a", 5);
    EXPECT_TRUE(dropped.expired());
    EXPECT_FALSE(history.canRedo());

    // "a" = 5 stands as its own step over "a" = 1, although the two could meld.
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(document.values["a"], 1);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(document.values["a"], 0);
}

// The flag is cleared only when the cursor is back at the start. The first undo leaves one action
// applied, so the document still counts as modified.
TEST_F(HistoryFixture, UndoingEveryStepClearsTheModifiedFlagAndTheFirstRedoSetsItAgain)
{
    edit("a", 1, false);
    edit("a", 2, false);

    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(modified.value);
    ASSERT_TRUE(history.undo());
    EXPECT_FALSE(modified.value);
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.canRedo());

    ASSERT_TRUE(history.redo());
    EXPECT_TRUE(modified.value);
}

TEST_F(HistoryFixture, AnUndoAfterTheDocumentWasSavedMarksItModifiedAgain)
{
    edit("a", 1, false);
    edit("a", 2, false);
    // Plays the save at "a" = 2. The undo then moves away from the saved state, so the flag must
    // come back.
    modified.set(false);

    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(modified.value);
}

TEST_F(HistoryFixture, UndoAtTheStartAndRedoAtTheEndChangeNothing)
{
    edit("a", 1);

    EXPECT_FALSE(history.redo());
    EXPECT_EQ(document.values["a"], 1);
    EXPECT_TRUE(history.canUndo());

    ASSERT_TRUE(history.undo());
    // Set again by hand: an undo that finds nothing to do must not clear the flag, although the
    // cursor is at the start.
    modified.set(true);
    EXPECT_FALSE(history.undo());
    EXPECT_TRUE(modified.value);
    EXPECT_TRUE(history.canRedo());
}

// A step that does not happen does not move the cursor: the history stays in line
// with the document and the step can be tried again.

namespace
{

struct FailureCase
{
    const char* name;
    Outcome outcome;

    friend std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }
};

class HistoryFailure : public HistoryFixture, public ::testing::WithParamInterface<FailureCase>
{
protected:
    // Brings both kinds of failure to one result: an expected exception becomes false, and
    // otherwise the step's own result is returned. The tests can then use the same EXPECT_FALSE
    // for both cases.
    bool attempt(const std::function<bool()>& step)
    {
        if (GetParam().outcome == Outcome::throwError)
        {
            EXPECT_THROW(step(), std::runtime_error);
            return false;
        }

        return step();
    }
};

} // namespace

TEST_P(HistoryFailure, AFailedUndoKeepsTheCursorTheFlagsAndTheModifiedFlag)
{
    edit("a", 1, false);
    auto second = edit("a", 2, false);
    // The failure is set after the edit, since the action had to perform successfully to be
    // recorded.
    second->onUndo = GetParam().outcome;

    EXPECT_FALSE(attempt([this] { return history.undo(); }));
    EXPECT_TRUE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_TRUE(modified.value);
    EXPECT_EQ(document.values["a"], 2);

    // Once the action can succeed, the same undo must work, which shows that the cursor still
    // stood behind it.
    second->onUndo = Outcome::succeed;
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(document.values["a"], 1);
}

TEST_P(HistoryFailure, AFailedRedoKeepsTheCursorTheFlagsAndTheModifiedFlag)
{
    auto only = edit("a", 1, false);
    ASSERT_TRUE(history.undo());
    // A successful redo from the start would set the flag, so it has to be clear here for the
    // check after the failure to mean something.
    ASSERT_FALSE(modified.value);
    only->onPerform = GetParam().outcome;

    EXPECT_FALSE(attempt([this] { return history.redo(); }));
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
    EXPECT_FALSE(modified.value);
    EXPECT_EQ(document.values["a"], 0);

    only->onPerform = Outcome::succeed;
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(document.values["a"], 1);
}

INSTANTIATE_TEST_SUITE_P(FalseAndThrow, HistoryFailure,
                         ::testing::Values(FailureCase{"ReturnsFalse", Outcome::fail},
                                           FailureCase{"Throws", Outcome::throwError}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryFixture, ClearDropsEveryActionButKeepsTheModifiedFlag)
{
    // The pointer returned by edit ends with this statement, so from here on the history alone
    // keeps the action alive.
    std::weak_ptr<SetValue> first = edit("a", 1);
    history.clear();

    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_TRUE(modified.value);
}

TEST_F(HistoryFixture, PoppingASnapshotRestoresItsActionsAndCursorAndReleasesLaterOnes)
{
    edit("a", 1, false);
    edit("a", 2, false);
    // Leaves the cursor between the two actions, so the snapshot has to remember a position as
    // well as a list.
    ASSERT_TRUE(history.undo());
    history.pushSnapshot();

    // After the checkpoint: the redo tail is dropped here, yet the snapshot keeps it.
    std::weak_ptr<SetValue> later1 = edit("b", 1, false);
    std::weak_ptr<SetValue> later2 = edit("b", 2, false);

    modified.set(true);
    // Brings back the list and the cursor but does not touch the document, so the test puts the
    // matching values back by hand.
    history.popSnapshot();
    EXPECT_TRUE(later1.expired());
    EXPECT_TRUE(later2.expired());
    EXPECT_TRUE(modified.value) << "the document's revert restores the modified flag, not the history";

    // Cursor between the two snapshot actions: one redo ("a" = 2), one undo step to the start.
    document.values = {{"a", 1}};
    EXPECT_TRUE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(document.values["a"], 2);
    EXPECT_FALSE(history.canRedo());
    // The redo moved the cursor to the end, so both restored actions can be undone.
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(document.values["a"], 0);
}
