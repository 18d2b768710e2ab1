/*
 * Checks which numbered commands the core carries out itself, which it passes to the active
 * editor, and how recorded actions are undone and redone. Most tests use a core whose editor
 * merely logs its calls, so the routing shows in counters and a list; one uses the real editor
 * with real modal components. Commands act on one core in sequence, so each expectation depends on
 * the commands before it.
 */
#include "root/PluginProcess.h"
#include "foundation/undo/AbstractAction.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct FakeEditor : juce::AudioProcessorEditor, PluginCore::CommandEditor
{
    explicit FakeEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) {}

    bool handleCommand(int commandId, int argument) override
    {
        // Logged before answering, so a command the editor refuses still appears in the list.
        received.push_back({commandId, argument});
        return answer;
    }
    void showMainContent() override { ++mainContentShown; }
    void cancelAllModalComponents() override { ++modalsCancelled; }

    std::vector<std::pair<int, int>> received;
    bool answer = true;
    int mainContentShown = 0, modalsCancelled = 0;
};

struct CoreWithFakeEditor : PluginProcess
{
    // The caller owns the returned editor, as JUCE expects of createEditor.
    juce::AudioProcessorEditor* createEditor() override { return new FakeEditor(*this); }
};

class UICommandHandlerTest : public ::testing::Test
{
protected:
    // Declared before the core, so JUCE is running when the core is built and is still running
    // when TearDown destroys it.
    juce::ScopedJuceInitialiser_GUI juce;

    void SetUp() override
    {
        // The processor reads this type while it is being constructed, so it is set just before
        // and put back afterwards to keep later processors unaffected.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
        core = std::make_unique<CoreWithFakeEditor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override { core.reset(); }

    bool learning() { return core->getMidiControlConfig().isLearning(); }

    std::unique_ptr<CoreWithFakeEditor> core;
};
} // namespace

TEST_F(UICommandHandlerTest, WithoutAnEditorOnlyLearningAndClosingViewsAreCarriedOut)
{
    UICommandHandler& handler = *core;
    struct Case
    {
        int commandId;
        bool result, learningAfter;
    };
    // The order matters because learning carries over: 1005 turns it on, the next three leave it
    // on whether they are accepted or not, and 1006 turns it off, which 1001 then finds.
    for (auto c : {Case{1005, true, true}, Case{1019, true, true}, Case{1020, false, true},
                   Case{1007, false, true}, Case{1006, true, false}, Case{1001, false, false}})
    {
        EXPECT_EQ(handler.handleCommand(c.commandId, 0), c.result) << c.commandId;
        EXPECT_EQ(learning(), c.learningAfter) << c.commandId;
    }
}

TEST_F(UICommandHandlerTest, TheActiveEditorClosesItsViewsForTheCoresCommandsAndGetsEveryOther)
{
    // The editor is a local, so it is destroyed before TearDown destroys the core it refers to.
    std::unique_ptr<juce::AudioProcessorEditor> owned(core->createEditorIfNeeded());
    auto& editor = dynamic_cast<FakeEditor&>(*owned);

    EXPECT_TRUE(core->handleCommand(1005, 0));
    EXPECT_TRUE(learning());
    EXPECT_TRUE(core->handleCommand(1019, 0));
    EXPECT_TRUE(core->handleCommand(1006, 0));
    EXPECT_FALSE(learning());
    // Commands 1005, 1019 and 1006 each close the views once, giving three, and none of them
    // reaches the editor's own handler.
    EXPECT_EQ(editor.mainContentShown, 3);
    EXPECT_EQ(editor.modalsCancelled, 3);
    EXPECT_TRUE(editor.received.empty());

    // A forwarded command returns the editor's answer: true for 1021, then false for 1002 once the
    // answer is switched. The views are not closed again, so the count stays at three.
    EXPECT_TRUE(core->handleCommand(1021, 0));
    editor.answer = false;
    EXPECT_FALSE(core->handleCommand(1002, 7));
    EXPECT_EQ(editor.received, (std::vector<std::pair<int, int>>{{1021, 0}, {1002, 7}}));
    EXPECT_EQ(editor.mainContentShown, 3);
    EXPECT_FALSE(learning());
}

TEST(UIEditorCommands, ClosingTemporaryViewsDismissesTheEditorsModalComponentsOnly)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
    auto core = std::make_unique<PluginProcess>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    std::unique_ptr<juce::AudioProcessorEditor> editor(core->createEditorIfNeeded());

    juce::Component inside, elsewhere;
    editor->addAndMakeVisible(inside);
    inside.enterModalState(false);
    // This one has no parent, so it is modal without belonging to the editor. Having entered last,
    // it is also the foremost modal component.
    elsewhere.enterModalState(false);
    // Passing false asks whether the component is modal at any depth; with true the answer would
    // be no, because the other component is in front.
    ASSERT_TRUE(inside.isCurrentlyModal(false));

    EXPECT_TRUE(core->handleCommand(UICommandHandler::closeTemporaryViews, 0));
    EXPECT_FALSE(inside.isCurrentlyModal(false));
    EXPECT_TRUE(elsewhere.isCurrentlyModal(false));

    EXPECT_FALSE(core->handleCommand(1020, 0));
    // Ends the remaining modal state before the component goes out of scope.
    elsewhere.exitModalState(0);
    editor.reset();
}

namespace
{
/** Counts its performs and undos. */
struct CountedAction : AbstractAction
{
    // Keeps a reference, so the counter must exist whenever the history performs or undoes the
    // action.
    explicit CountedAction(int& v) : value(v) {}
    bool perform() override
    {
        ++value;
        return true;
    }
    bool undo() override
    {
        --value;
        return true;
    }
    int& value;
};
} // namespace

TEST_F(UICommandHandlerTest, TheUndoHandlerStepsThroughTheHistoryThatActionsFill)
{
    UndoHandler& undo = core->getDocumentParts();
    int value = 0;
    EXPECT_FALSE(undo.canUndo());
    // Performing takes the value from 0 to 1; the undo below brings it back to 0 and the redo to 1
    // again.
    ASSERT_TRUE(core->performAction(std::make_shared<CountedAction>(value), false));
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());

    undo.undo();
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(core->getAudioState().cpuLoad.load(), core->getCpuLoad()) << "the meter reads the core's load";
}

TEST_F(UICommandHandlerTest, AGestureAlreadyInPlaceIsRecordedWithoutBeingPerformedAgain)
{
    UndoHandler& undo = core->getDocumentParts();
    int value = 1; // the live gesture has already moved the model from 0 to 1
    ActionHandler& handler = *core;
    // Had this performed the action, the value would be 2 and one undo would leave 1 instead of 0.
    // The redo does perform it, going from 0 back to 1.
    handler.addToHistory(std::make_shared<CountedAction>(value), false);

    EXPECT_EQ(value, 1) << "recording performs nothing";
    EXPECT_TRUE(undo.canUndo());
    EXPECT_TRUE(core->getModifiedFlag().isSet());

    undo.undo();
    EXPECT_EQ(value, 0);
    undo.redo();
    EXPECT_EQ(value, 1);
}
