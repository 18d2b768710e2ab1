/*
 * Opens the Lua script editor over an editor window on the desktop, once by a direct call and once
 * through the button on the script's property sheet, then closes it with Escape. Both tests follow
 * the same path: create a Lua module in the patch, open the dialog as the full-window view, check
 * that it hides the main component, and wait for the main component to come back.
 */
#include "EditorRig.h"
#include "WindowSheetsRig.h"

#include "lua/module/LuaScriptOperator.h"
#include "patch/Patch.h"
#include "ui/script/TavLuaEditorDialog.h"
#include "values/attributes/AttrString.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesDisplay.h"

#include <gtest/gtest.h>

namespace
{
class LuaEditorOverWindow : public editorrig::WindowTest
{
};
} // namespace

TEST_F(LuaEditorOverWindow, TheScriptEditorCoversTheRealWindowAndEscapeGivesItBack)
{
    editorrig::EditorRig rig;
    auto& editor = rig.editor();
    // A JUCE component counts as showing only when its top-level parent is visible on the desktop,
    // so without these two calls the isShowing() checks could not pass.
    editor.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible(true);

    constexpr int moduleId = 9001;
    auto& patch = rig.getCore().getDocumentParts().getPatch();
    auto* module = dynamic_cast<LuaScriptOperator*>(
        patch.createOperator(moduleId, moduleId, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr));
    ASSERT_NE(module, nullptr);
    // Kept from before the dialog opens, to prove that Escape leaves the module's script as it
    // was.
    const juce::String script = module->getScriptAttribute().getValue();

    openLuaEditorDialog(moduleId, patch, editor);
    auto* dialog = dynamic_cast<TavLuaEditorDialog*>(editor.getContent().getFullWindowView());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getBounds(), editor.getContent().getLocalBounds());
    EXPECT_FALSE(editor.getMainComponent().isShowing());

    // The key goes straight to the code editor inside the dialog, so the test needs no keyboard
    // focus.
    dialog->getEditor().getCodeEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    // The view is polled while the rig runs, so the dialog need not be gone by the time
    // keyPressed() returns.
    EXPECT_TRUE(rig.runUntil([&] { return editor.getContent().getFullWindowView() == nullptr; }, 2000));
    EXPECT_TRUE(editor.getMainComponent().isShowing());
    EXPECT_EQ(module->getScriptAttribute().getValue(), script);

    editor.removeFromDesktop();
}

TEST_F(LuaEditorOverWindow, TheScriptSheetsFullWindowButtonOpensTheScriptEditorOverTheWindow)
{
    windowsheets::Rig rig;
    auto& editor = rig.editor();
    editor.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible(true);

    constexpr int moduleId = 9002;
    auto& patch = rig.document().getPatch();
    auto* module = dynamic_cast<LuaScriptOperator*>(
        patch.createOperator(moduleId, moduleId, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr));
    ASSERT_NE(module, nullptr);

    {
        // The display is declared before the sheet and so outlives it. Both end with this block,
        // and the dialog opened from them must stay open without them.
        PropertiesDisplay display;
        auto sheet = rig.catalog.makeModuleSheet(*module, display, editor);
        ASSERT_NE(sheet, nullptr);
        sheet->showProperties();
        display.updateLayout();
        auto* script = display.findGroup("Script");
        ASSERT_NE(script, nullptr);
        ASSERT_GT(script->getNumHeaderButtons(), 0);
        // Return stands in for a mouse click on the first button in the group's header. The count
        // is asserted first because index 0 needs at least one button.
        ASSERT_TRUE(script->getHeaderButton(0)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        rig.window.pump(50);
        // Clears the display while the sheet still exists, dropping pending input instead of
        // applying it.
        display.clear(PropertiesDisplay::PendingInput::drop);
    }

    auto* dialog = dynamic_cast<TavLuaEditorDialog*>(editor.getContent().getFullWindowView());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getText(), module->getScriptAttribute().getValue());
    EXPECT_EQ(dialog->getBounds(), editor.getContent().getLocalBounds());
    EXPECT_FALSE(editor.getMainComponent().isShowing());

    dialog->getEditor().getCodeEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(
        rig.window.runUntil([&] { return editor.getContent().getFullWindowView() == nullptr; }, 2000));
    EXPECT_TRUE(editor.getMainComponent().isShowing());

    editor.removeFromDesktop();
}
