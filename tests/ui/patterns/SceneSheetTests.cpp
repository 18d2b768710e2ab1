/*
 * Checks that edits to a scene's name and colour go through undoable actions. The properties write
 * to a playlist row by way of an action handler, and RecordingHandler keeps each action so that a
 * test can undo or repeat it directly.
 */
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "patterns/PLRow.h"
#include "patterns/Playlist.h"
#include "support/BroadcastCounter.h"
#include "ui/patterns/PLRowProperties.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

/** Performs and keeps what it is given, so that a test can undo it. */
struct RecordingHandler : ActionHandler
{
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) override
    {
        // Noted before the action runs, so a failed action leaves an entry here but none in the
        // list of done ones.
        melds.push_back(allowMeld);
        if (!action->perform())
            return false;
        done.push_back(action);
        return true;
    }

    std::vector<std::shared_ptr<AbstractAction>> done;
    std::vector<bool> melds;
};

class SceneSheetTest : public ::testing::Test
{
protected:
    SceneSheetTest()
    {
        playlist.insertRow(std::make_unique<pattern::PLRow>(7), -1);
        // A borrowed pointer: the row belongs to the playlist and is valid while it stays in
        // there.
        row = playlist.findRow(7).get();
        row->setName("Intro");
        row->setColour(juce::Colour(0xff112233));
    }

    pattern::Playlist playlist;
    pattern::PLRow* row = nullptr;
    RecordingHandler handler;
};

TEST_F(SceneSheetTest, ARenameIsOneUndoStepAndTheRowFollowsTheScene)
{
    pattern::PLRowNameProperty name(*row, playlist, handler);
    testsupport::BroadcastCounter shown(name);

    name.setValue("Chorus");
    EXPECT_EQ(row->getName(), "Chorus");
    ASSERT_EQ(handler.done.size(), 1u);
    // Melding is refused, so two renames in a row stay two separate steps.
    EXPECT_FALSE(handler.melds[0]);
    EXPECT_EQ(shown.count, 1);

    EXPECT_TRUE(handler.done[0]->undo());
    EXPECT_EQ(row->getName(), "Intro");
    EXPECT_EQ(name.getValue(), "Intro");
    // Undo changes the row and not the property, yet the property broadcasts again, so a view
    // showing it is updated.
    EXPECT_EQ(shown.count, 2);
}

TEST_F(SceneSheetTest, AColourDragLeavesExactlyOneStepFromTheColourBeforeIt)
{
    pattern::PLRowColourProperty colour(*row, playlist, handler);
    EXPECT_FALSE(colour.hasAlpha());

    // The colour before this call is what undo returns to, however many colours are set until the
    // end call.
    colour.beginColourChange();
    for (auto c : {0xff400000u, 0xff800000u, 0xffc00000u})
        colour.setColour(juce::Colour(c));
    colour.endColourChange();

    EXPECT_EQ(row->getColour(), juce::Colour(0xffc00000));
    ASSERT_EQ(handler.done.size(), 1u);
    EXPECT_TRUE(handler.done[0]->undo());
    EXPECT_EQ(row->getColour(), juce::Colour(0xff112233));
    EXPECT_TRUE(handler.done[0]->perform());
    EXPECT_EQ(row->getColour(), juce::Colour(0xffc00000));
}

TEST_F(SceneSheetTest, ActionsOnAVanishedSceneChangeNothingAndStillSucceed)
{
    // No row has the id 99. Reporting success matters, since a handler like the one above drops an
    // action that fails.
    auto action = pattern::makeSetSceneNameAction(playlist, 99, "a", "b");
    EXPECT_TRUE(action->perform());
    EXPECT_TRUE(action->undo());
    EXPECT_EQ(row->getName(), "Intro");
}

} // namespace
