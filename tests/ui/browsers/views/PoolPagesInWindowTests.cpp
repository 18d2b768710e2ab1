/*
 * Checks the MIDI and audio pool pages inside a real editor window. The pages are reached through
 * the sidebar, which hands out a general component, so a cast proves which page sits behind an
 * identifier.
 */
#include "EditorRig.h"
#include "MidiFixtures.h"

#include "ui/browsers/views/AudioPoolUi.h"
#include "ui/browsers/views/MidiPoolUi.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarContainer.h"
#include "ui/window/UIEditor.h"

#include <gtest/gtest.h>

namespace
{
class PoolPagesInWindow : public editorrig::WindowTest
{
};

Sidebar& sidebarOf(UIEditor& window)
{
    return window.getSidebarContainer().getSidebar();
}
} // namespace

TEST_F(PoolPagesInWindow, TheSidebarsFirstTwoUtilityItemsAreTheMidiAndAudioPools)
{
    editorrig::EditorRig rig(juce::AudioProcessor::wrapperType_Standalone);
    auto& sidebar = sidebarOf(rig.editor());

    EXPECT_NE(dynamic_cast<midi::PoolUi*>(sidebar.getUtilityWindow(ui::midiPoolUtility)), nullptr);
    EXPECT_NE(dynamic_cast<audio::AudioPoolUi*>(sidebar.getUtilityWindow(ui::audioPoolUtility)), nullptr);
}

TEST_F(PoolPagesInWindow, TheMidiPoolSelectionComesBackWhenTheEditorOpensAgain)
{
    editorrig::EditorRig rig;
    auto& pool = rig.editor().getMidiPool();
    for (auto* name : {"a", "b", "c"})
        viewstest::addElement(pool, name, viewstest::fileOf(960, {}));
    // Lets the list take in the three new elements first, because a juce::ListBox doesn't select a
    // row beyond the count it knows.
    pool.broadcast();

    auto* view = dynamic_cast<midi::PoolUi*>(sidebarOf(rig.editor()).getUtilityWindow(ui::midiPoolUtility));
    ASSERT_NE(view, nullptr);
    view->getList().selectRow(2);

    rig.closeEditor();
    rig.openEditor();

    // The page is looked up again since the earlier pointer belongs to the editor that was closed.
    // Row 2, element "c", must be the sole selection in the new one.
    view = dynamic_cast<midi::PoolUi*>(sidebarOf(rig.editor()).getUtilityWindow(ui::midiPoolUtility));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->getList().isRowSelected(2));
    EXPECT_EQ(view->getList().getNumSelectedRows(), 1);
}
