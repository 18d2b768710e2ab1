/*
 * Opens the Lua script dialog on one module of a patch and checks what reaches the document, the
 * undo steps, the command keys and the layout when it runs, closes or is dropped. The fixture
 * makes the module through a small factory, and a recording editor hosts the dialog as its
 * full-window view. A test calls open(), works on the dialog, then closes it by Escape, by the
 * close button or by bringing the main content back. The first two ways only post the close, so
 * the message loop has to run before the outcome is read.
 */
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "lua/module/LuaScriptOperator.h"
#include "patch/Patch.h"
#include "patch/operators/OperatorFactory.h"
#include "support/OperatorEngine.h"
#include "support/RecordingEditor.h"
#include "support/WindowFixture.h"
#include "ui/script/TavLuaEditorDialog.h"
#include "ui/window/FullWindowContent.h"
#include "values/attributes/AttrString.h"
#include "widgets/properties/EditorBase.h"

#include <gtest/gtest.h>

namespace
{

/** Makes "Lua script" modules, ready to run as the program's factory makes them. */
struct LuaFactory : OperatorFactory
{
    explicit LuaFactory(const CommonOpObjs& c) : common(c) {}

    std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type, Operator* parent) override
    {
        if (type != LuaScriptOperator::typeId)
            return nullptr;
        auto op = std::make_unique<LuaScriptOperator>(id, serial, type, parent, common, nullptr);
        op->postCreate();
        return op;
    }

    CommonOpObjs common;
};

/** The editor window as the dialog sees it: the program's commands, a full-window content and an undo list. */
class EditorWindow : public testsupport::RecordingEditor
{
public:
    EditorWindow()
    {
        // Registers the keys that commandAnswers() looks up; a command without keys would count as
        // turned off from the start.
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        content.setSize(800, 500);
    }

    void showMainContent() override { content.showMainContent(); }
    void showFullWindowView(std::shared_ptr<juce::Component> view) override
    {
        content.showFullWindowView(std::move(view));
    }

    // Null while the main content shows, or when the view is of another class; the tests wait for
    // that null to know a close has finished.
    TavLuaEditorDialog* dialog() const { return dynamic_cast<TavLuaEditorDialog*>(content.getFullWindowView()); }

    // Built from main, which lives in the base class and therefore is constructed before this
    // member and destroyed after it.
    ui::FullWindowContent content{main};
};

/** Whether a key of the command would act in the main window now. */
bool commandAnswers(const keyboard::Shortcuts& shortcuts, const juce::String& id)
{
    // One matching key is enough; a command with no keys falls through to false.
    for (int i = 0; i < shortcuts.getNumKeys(id); ++i)
        if (shortcuts.matches(id, shortcuts.getKeyPress(id, i)))
            return true;
    return false;
}

const juce::String initialScript = "function tav.module.tick()\nend\n";

/** One "Lua script" module in a patch, and an editor window on the desktop to open its dialog in. */
class LuaEditorDialogTest : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip raised in the base SetUp() returns from that function alone, so it has to be
        // checked here before a window is made.
        if (IsSkipped())
            return;

        // The console layout is shared between dialogs and outlives them, so it is reset here;
        // otherwise a test that hides the console would change what the next test starts with.
        TavLuaEditorDialog::programLayout() = {};
        patch.setFactory(&factory);
        module = dynamic_cast<LuaScriptOperator*>(
            patch.createOperator(7, 7, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr));
        ASSERT_NE(module, nullptr);
        // Set straight on the attribute, past the editor, so editor.steps is still empty when a
        // test begins.
        module->getScriptAttribute().setValue(initialScript);

        // JUCE counts a component as showing only when its top-level parent has a window, so the
        // isShowing() checks need this.
        editor.content.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor.content.setVisible(true);
    }

    void TearDown() override
    {
        // Some tests end with the dialog open. It commits its text when dropped, so it is taken
        // down while the patch and the module still exist.
        editor.content.showMainContent();
        editor.content.removeFromDesktop();
    }

    TavLuaEditorDialog& open()
    {
        openLuaEditorDialog(7, patch, editor);
        auto* dialog = editor.dialog();
        // EXPECT_ is used because the ASSERT_ macros work only in functions that return void. The
        // returned reference is good until the dialog closes.
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    /** Escape in the code editor, then the posted close. */
    void pressEscape(TavLuaEditorDialog& dialog)
    {
        dialog.getEditor().getCodeEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        // The limit keeps a dialog that never closes from hanging the test, so callers check
        // dialog() afterwards. Their reference to the dialog dangles once this succeeds.
        loop.runUntil([this] { return editor.dialog() == nullptr; }, 2000);
    }

    const juce::String& script() { return module->getScriptAttribute().getValue(); }

    // The order matters: the factory needs the engine's common objects, the module lives in the
    // patch, and the editor, with any dialog in it, is destroyed before all of them.
    testsupport::OperatorEngine engine;
    LuaFactory factory{engine.common};
    Patch patch{nullptr, nullptr};
    LuaScriptOperator* module = nullptr;
    EditorWindow editor;
};

} // namespace

TEST_F(LuaEditorDialogTest, TakesTheWholeWindowAndTurnsOffTheEightCommandsUntilItCloses)
{
    // Shows that the keys act beforehand, so that their silence below is the dialog's doing.
    for (auto* id : {"file--save", "file--open", "edit--undo", "edit--redo"})
        ASSERT_TRUE(commandAnswers(editor.shortcuts, id)) << id;

    auto& dialog = open();
    EXPECT_EQ(editor.modalCancels, 1);
    EXPECT_EQ(dialog.getBounds(), editor.content.getLocalBounds());
    EXPECT_FALSE(editor.main.isShowing());
    EXPECT_EQ(dialog.getText(), initialScript);
    for (auto* id : LuaEditorDlg::disabledCommands)
        EXPECT_FALSE(commandAnswers(editor.shortcuts, id)) << id;

    pressEscape(dialog);
    ASSERT_EQ(editor.dialog(), nullptr);
    EXPECT_TRUE(editor.main.isShowing());
    for (auto* id : {"file--save", "file--open", "edit--undo", "edit--redo"})
        EXPECT_TRUE(commandAnswers(editor.shortcuts, id)) << id;
}

TEST_F(LuaEditorDialogTest, OpeningAndClosingWithoutAnEditRecordsNothing)
{
    pressEscape(open());
    EXPECT_EQ(editor.dialog(), nullptr);
    EXPECT_TRUE(editor.steps.empty());
    EXPECT_EQ(script(), initialScript);
}

TEST_F(LuaEditorDialogTest, EscapeCommitsAnEditAsOneUndoStepThatUndoReverts)
{
    auto& dialog = open();
    const juce::String edited = "function tav.module.tick()\n  print(1)\nend\n";
    dialog.setText(edited);
    EXPECT_EQ(script(), initialScript); // nothing changes in the document while the dialog is open

    pressEscape(dialog);
    ASSERT_EQ(editor.steps.size(), 1u);
    EXPECT_EQ(script(), edited);
    // Kept only to be compared by address after the undo.
    const auto* afterClose = module->getEngine();
    EXPECT_NE(afterClose, nullptr);

    editor.undoLast();
    EXPECT_EQ(script(), initialScript);
    EXPECT_NE(module->getEngine(), nullptr);
    EXPECT_NE(module->getEngine(), afterClose); // compiled again from the initial text
}

TEST_F(LuaEditorDialogTest, ARunInstallsItsEngineAndTypingTheInitialTextBackRecordsNothing)
{
    auto& dialog = open();
    dialog.setText("function tav.module.tick()\n  local x = 2\nend\n");
    // Calling the handler directly runs the script at once, so the engine can be read on the next
    // line without running the loop.
    dialog.buttonClicked(&dialog.getRunButton());
    const auto* ran = module->getEngine();
    ASSERT_NE(ran, nullptr);

    // The text again equals the one the dialog opened with, so closing has nothing to commit, and
    // the engine from the run stays installed.
    dialog.setText(initialScript);
    dialog.buttonClicked(&dialog.getCloseButton());
    loop.runUntil([this] { return editor.dialog() == nullptr; }, 2000);

    EXPECT_EQ(editor.dialog(), nullptr);
    EXPECT_TRUE(editor.steps.empty());
    EXPECT_EQ(module->getEngine(), ran);
}

TEST_F(LuaEditorDialogTest, ADialogDroppedByTheWindowStillCommitsItsText)
{
    open().setText("-- dropped\n");
    // No loop runs here: the text has to be committed while the view is being dropped, not by a
    // posted close.
    editor.showMainContent(); // as the core does before it loads a preset
    EXPECT_EQ(editor.dialog(), nullptr);
    ASSERT_EQ(editor.steps.size(), 1u);
    EXPECT_EQ(script(), "-- dropped\n");
}

TEST_F(LuaEditorDialogTest, EveryDialogStartsWithTheConsoleTheLastOneClosedWith)
{
    {
        // The block ends the life of the reference, as pressEscape() destroys the first dialog.
        auto& first = open();
        EXPECT_TRUE(first.getEditor().getUiLayout().isConsoleVisible());
        EXPECT_EQ(first.getEditor().getUiLayout().getConsoleSize(), 100);
        EXPECT_EQ(first.getEditor().getConsoleHeight(), 100);
        EXPECT_TRUE(first.getConsoleToggle().getToggleState());

        // The console key flips it, and the toggle follows.
        first.keyPressed(editor.shortcuts.getKeyPress("windows--toggle-console", 0));
        EXPECT_FALSE(first.getEditor().getUiLayout().isConsoleVisible());
        EXPECT_FALSE(first.getConsoleToggle().getToggleState());
        pressEscape(first);
    }

    auto& second = open();
    EXPECT_FALSE(second.getEditor().getUiLayout().isConsoleVisible());
    EXPECT_EQ(second.getEditor().getConsoleHeight(), 0);
    EXPECT_FALSE(second.getConsoleToggle().getToggleState());
}

TEST_F(LuaEditorDialogTest, LaysOutTheToolbarBelowTheEditorAndOnlyTheToolbarWhenLow)
{
    auto& dialog = open();
    // The content is 800 by 500, so the editor is 463 high and 37 rows remain below it. The button
    // bounds are relative to the toolbar: Run spans 656 to 720 and Close 728 to 792, which leaves
    // 8 between them and 8 at the right edge.
    EXPECT_EQ(dialog.getEditor().getBounds(), juce::Rectangle<int>(0, 0, 800, 500 - 36 - 1));
    EXPECT_EQ(dialog.getConsoleToggle().getBounds(), juce::Rectangle<int>(8, 6, 22, 22));
    EXPECT_EQ(dialog.getRunButton().getBounds(), juce::Rectangle<int>(800 - 144, 5, 64, 24));
    EXPECT_EQ(dialog.getCloseButton().getBounds(), juce::Rectangle<int>(800 - 72, 5, 64, 24));

    // At 30 high there is less room than the 37 rows kept below the editor, so the toolbar takes
    // all 30 and the editor gets none.
    editor.content.setSize(800, 30);
    EXPECT_EQ(dialog.getEditor().getHeight(), 0);
    EXPECT_EQ(dialog.getRunButton().getParentComponent()->getBounds(), juce::Rectangle<int>(0, 0, 800, 30));
}

TEST_F(LuaEditorDialogTest, NothingOpensForAnIdWithoutAModule)
{
    // The patch holds only id 7. The call has to give up before it cancels modal windows, hence
    // the zero count.
    openLuaEditorDialog(99, patch, editor);
    EXPECT_EQ(editor.content.getFullWindowView(), nullptr);
    EXPECT_EQ(editor.modalCancels, 0);
}
