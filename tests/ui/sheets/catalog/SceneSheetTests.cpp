/*
 * Checks the properties provider of a playlist row, titled "Scene": when it makes a sheet, which
 * state that sheet keeps, and what happens once the row is removed. The provider is made from the
 * playlist, the row and a catalogue, and is then asked for sheets with an editor whose playlist
 * the test can set.
 */
#include "patterns/PLRow.h"
#include "patterns/Playlist.h"
#include "ui/sheets/catalog/SheetCatalog.h"
#include "ui/sidebar/SheetProviders.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesDisplay.h"

#include "support/RecordingEditor.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

namespace
{
class SceneSheetGuiTest : public testsupport::GuiFixture
{
protected:
    struct Editor : testsupport::RecordingEditor
    {
        pattern::Playlist* getPlaylist() override { return playlist; }
        // Null at first, which makes this an editor without a playlist until a test sets it.
        pattern::Playlist* playlist = nullptr;
    };
};
} // namespace

TEST_F(SceneSheetGuiTest, ASceneMakesItsSheetOnlyInAnEditorWithAPlaylist)
{
    pattern::Playlist playlist;
    playlist.insertRow(std::make_unique<pattern::PLRow>(1), -1);
    auto row = playlist.findRow(1);
    PropertiesDisplay display;
    Editor editor;
    SheetCatalog catalog{{}};
    auto scene = makeSceneProvider(playlist, *row, catalog);

    EXPECT_EQ(scene->getPropertiesTitle(), "Scene");
    EXPECT_EQ(scene->createProperties(display, editor), nullptr);

    editor.playlist = &playlist;
    // createProperties() returns a raw pointer that the caller owns. The sheet is declared after
    // the display and the editor, so it is destroyed before them.
    std::unique_ptr<Properties> sheet(scene->createProperties(display, editor));
    ASSERT_NE(sheet, nullptr);
    sheet->showProperties();
    // Compared by address: the sheet has to work on the row's own settings, not on a copy.
    EXPECT_EQ(&sheet->getUiState(), &row->getPropertiesSettings());
}

TEST_F(SceneSheetGuiTest, ASceneThePlaylistRemovesLeavesTheSidebarAndMakesNoSheetAfter)
{
    struct Log : PropertiesProvider::DisposalListener
    {
        void providerDisposed(PropertiesProvider*) override { ++told; }
        int told = 0;
    };
    pattern::Playlist playlist;
    playlist.insertRow(std::make_unique<pattern::PLRow>(1), -1);
    playlist.insertRow(std::make_unique<pattern::PLRow>(2), -1);
    auto row = playlist.findRow(1);
    PropertiesDisplay display;
    Editor editor;
    editor.playlist = &playlist;
    SheetCatalog catalog{{}};
    auto scene = makeSceneProvider(playlist, *row, catalog);
    Log log;
    scene->addDisposalListener(&log);

    // Removing another row must not reach the listener of this one.
    playlist.removeRow(2);
    EXPECT_EQ(log.told, 0);
    playlist.removeRow(1);
    EXPECT_EQ(log.told, 1);
    // The editor has a playlist here, so the null result comes from the removal alone. The row
    // pointer must not be used any more.
    EXPECT_EQ(scene->createProperties(display, editor), nullptr);
    playlist.clear();
    EXPECT_EQ(log.told, 1) << "told once";
}
