/*
 * Opens the Lua script editor over a desktop window and closes it again with Escape. The editor
 * goes on the desktop and is made visible first, because isShowing() needs a real window behind
 * it. A script module is then created in the patch, and the dialog is picked up as the content's
 * full-window view.
 */
#include "EditorRig.h"

#include "lua/editor/TavLuaEditorDialog.h"
#include "lua/module/LuaScriptOperator.h"
#include "patch/Patch.h"
#include "support/WindowFixture.h"
#include "values/attributes/AttrString.h"

#include <gtest/gtest.h>

namespace
{
class LuaEditorOverWindow : public testsupport::WindowFixture
{
};
} // namespace

TEST_F(LuaEditorOverWindow, TheScriptEditorCoversTheRealWindowAndEscapeGivesItBack)
{
    editorrig::EditorRig rig;
    auto& editor = rig.editor();
    editor.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible(true);

    constexpr int moduleId = 9001;
    auto& patch = rig.getCore().getDocumentParts().getPatch();
    auto* module = dynamic_cast<LuaScriptOperator*>(
        patch.createOperator(moduleId, moduleId, LuaScriptOperator::typeId, 0, -1, 0, 0, nullptr));
    ASSERT_NE(module, nullptr);
    // Kept from before the dialog opens, so the last comparison shows that Escape left the script
    // unchanged.
    const juce::String script = module->getScriptAttribute().getValue();

    openLuaEditorDialog(moduleId, patch, editor);
    auto* dialog = dynamic_cast<TavLuaEditorDialog*>(editor.getContent().getFullWindowView());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getBounds(), editor.getContent().getLocalBounds());
    EXPECT_FALSE(editor.getMainComponent().isShowing());

    dialog->getEditor().getCodeEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    // The dialog may close from a later message, so the loop runs until the view is gone.
    EXPECT_TRUE(rig.runUntil([&] { return editor.getContent().getFullWindowView() == nullptr; }, 2000));
    EXPECT_TRUE(editor.getMainComponent().isShowing());
    EXPECT_EQ(module->getScriptAttribute().getValue(), script);

    editor.removeFromDesktop();
}
