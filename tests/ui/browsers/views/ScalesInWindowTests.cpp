/*
 * Checks that the scales page in a real editor window works on the document's own library and undo
 * history. A scale is added through the page's menu and form, and is then undone through the core
 * instead of the page.
 */
#include "EditorRig.h"

#include "core/document/UiState.h"
#include "core/document/UndoHandler.h"
#include "timing/scales/Scales.h"
#include "ui/browsers/views/ScalesUi.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarContainer.h"
#include "ui/window/UIEditor.h"

#include <gtest/gtest.h>

namespace
{
class ScalesInWindow : public editorrig::WindowTest
{
};

TEST_F(ScalesInWindow, TheThirdUtilityItemEditsTheDocumentsScalesThroughItsHistory)
{
    editorrig::EditorRig rig;
    auto& window = rig.editor();
    auto* view = dynamic_cast<scale::ScalesUi*>(
        window.getSidebarContainer().getSidebar().getUtilityWindow(ui::scalesUtility));
    ASSERT_NE(view, nullptr);

    auto& scales = window.getScales();
    // Taken as the starting point instead of assuming an empty library. It is also the index at
    // which the new scale is appended.
    const auto before = scales.getNumUserScales();
    view->addMenuItemChosen(scale::ScalesUi::newItem, nullptr);
    auto* form = view->getShownEditor();
    ASSERT_NE(form, nullptr);
    // The form must sit inside this window's main component, not in a window of its own.
    EXPECT_TRUE(window.getMainComponent().isParentOf(form));
    form->accept();
    ASSERT_EQ(scales.getNumUserScales(), before + 1);
    EXPECT_EQ(scales.getUserScale(before)->getName(), "new scale");
    EXPECT_EQ(view->getNumRows(), before + 1);

    rig.getCore().getUndoHandler().undo();
    EXPECT_EQ(scales.getNumUserScales(), before);
    EXPECT_EQ(view->getNumRows(), before);
}
} // namespace
