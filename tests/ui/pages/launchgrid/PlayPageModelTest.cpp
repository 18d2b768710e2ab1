/*
 * Checks the model that shows a playlist as a grid, with scenes as rows and sequencers as columns.
 * The fixture fills a small playlist and patch, and the tests read them back through the model:
 * sizes and cells, the enabled state, copied clips, accepted clips and mapping tags. Rows and
 * columns are listed by position but otherwise addressed by id, and column id -1 stands for the
 * scene itself.
 */
#include "ui/pages/launchgrid/PlayPageModel.h"

#include "mappings/sinks/PlaySinkProvider.h"
#include "patterns/Pattern.h"
#include "patterns/Playlist.h"
#include "support/SequencerPatch.h"

#include <gtest/gtest.h>

namespace
{

/** Scenes 5 ("Intro", 80 px) and 9 ("Drop") over sequencers 11 (mono) and 12 (poly). */
class PlayPageModelTest : public ::testing::Test
{
protected:
    // The model member is built before this body runs, over a playlist and patch that are still
    // empty, so the tests also rely on it reading their current content.
    PlayPageModelTest()
    {
        mono = patch.add(operators::types::monoStepSequencer, 11);
        poly = patch.add(operators::types::polyStepSequencer, 12);
        mono->getContainer().addPattern(2)->name()->setValue("Riff");
        playlist.addColumn(11);
        playlist.addColumn(12);

        auto intro = std::make_unique<pattern::PLRow>(5);
        intro->setName("Intro");
        intro->setColour(juce::Colour(0xff3f7fbf));
        intro->setSize(80);
        // Position -1 appends: scene 5 goes in first and is expected at row 0, with scene 9 after
        // it at row 1.
        playlist.insertRow(std::move(intro), -1);
        // No size is set for this scene, and the tests expect the default of 100 for it.
        playlist.insertRow(std::make_unique<pattern::PLRow>(9), -1);

        // Cell (9, 11) is left unset on purpose of the tests below, which need one cell that has
        // no value.
        playlist.setCell(5, 11, PlaylistCell{PlaylistCell::pattern, 2});
        playlist.setCell(5, 12, PlaylistCell{PlaylistCell::stop, 0});
        playlist.setCell(9, 12, PlaylistCell{PlaylistCell::restart, 0});
    }

    testsupport::SequencerPatch patch;
    testsupport::StubSequencer* mono = nullptr;
    testsupport::StubSequencer* poly = nullptr;
    pattern::Playlist playlist;
    // Built from the playlist and the patch, so it stays declared after them: it is then
    // constructed last and destroyed first.
    ui::PlayPageModel model{playlist, patch.patch};
};

TEST_F(PlayPageModelTest, ShowsThePlaylistsScenesAndColumns)
{
    ASSERT_EQ(model.getNumColumns(), 2);
    EXPECT_EQ(model.getColumnOperator(0), mono);
    EXPECT_EQ(model.getColumnOperator(1), poly);
    EXPECT_EQ(model.getColumnSize(11), playlist.getColumnSize(11));

    ASSERT_EQ(model.getNumRows(), 2);
    EXPECT_EQ(model.getRowId(0), 5);
    EXPECT_EQ(model.getRowId(1), 9);
    EXPECT_EQ(model.getRowSize(5), 80);
    EXPECT_EQ(model.getRowSize(9), 100);
    EXPECT_EQ(model.getRow(5), playlist.findRow(5));
    // Id 6 lies between the two scene ids but belongs to neither, so it gives null rather than the
    // nearest scene.
    EXPECT_EQ(model.getRow(6), nullptr);

    EXPECT_EQ(model.getCell(5, 11), std::optional<PlaylistCell>(PlaylistCell{PlaylistCell::pattern, 2}));
    EXPECT_EQ(model.getCell(9, 11), std::nullopt);
}

TEST_F(PlayPageModelTest, AColumnIsEnabledByItsSequencersSwitchAndAnUnknownColumnIsDisabled)
{
    EXPECT_TRUE(model.isColumnEnabled(11));
    // Nothing is broadcast after the switch changes, so the model has to answer from the switch's
    // present value.
    poly->enabled->setValue(false);
    EXPECT_FALSE(model.isColumnEnabled(12));
    EXPECT_FALSE(model.isColumnEnabled(13)) << "no column has that id";

    poly->enabled->setValue(true);
    EXPECT_TRUE(model.isColumnEnabled(12));
}

TEST_F(PlayPageModelTest, CopyingAWholeSceneTakesEveryColumnAndLeavesTheSingleCellsOut)
{
    // The pair (5, -1) asks for the whole of scene 5, which brings its cells in columns 11 and 12
    // along. The single cell (9, 12) is dropped because a whole scene is among the cells.
    const auto clips = model.copyCells(9, 12, {{5, -1}, {9, 12}});

    ASSERT_EQ(clips.cells.size(), 3u) << "the scene, its two cells; the restart of scene 9 left out";
    const auto& scene = clips.cells[0];
    EXPECT_EQ(scene.module, -1);
    EXPECT_EQ(scene.type, pattern::CellUpdate::group);
    EXPECT_EQ(scene.name, juce::String("Intro"));
    EXPECT_EQ(scene.colour, juce::Colour(0xff3f7fbf));
    // Offsets count row positions, not ids: scene 5 is at position 0 and the reference scene 9 at
    // 1, giving -1 and not 5 - 9 = -4.
    EXPECT_EQ(scene.rowOffset, -1);

    const auto& riff = clips.cells[1];
    EXPECT_EQ(riff.module, 11);
    EXPECT_EQ(riff.type, pattern::CellUpdate::clip);
    EXPECT_EQ(riff.pattern, 2);
    EXPECT_EQ(riff.sourceRow, 5);
    EXPECT_EQ(riff.patternType, juce::String("MonoStep"));
    EXPECT_EQ(riff.patternData, mono->getContainer().find(2)->toStateText());

    const auto& stop = clips.cells[2];
    EXPECT_EQ(stop.module, 12);
    EXPECT_EQ(stop.type, pattern::CellUpdate::stop);
    // A stop cell refers to no pattern, so it carries no pattern kind.
    EXPECT_FALSE(stop.patternType.has_value());
}

TEST_F(PlayPageModelTest, CopyingCellsSkipsEmptyOnesAndCountsRowsFromTheReference)
{
    // Cell (9, 11) is empty and yields no clip, so the restart in (9, 12) moves up to index 1. Its
    // offset is 1, the distance in positions from scene 5 to scene 9.
    const auto clips = model.copyCells(5, 11, {{5, 12}, {9, 11}, {9, 12}});

    ASSERT_EQ(clips.cells.size(), 2u);
    EXPECT_EQ(clips.cells[0].module, 12);
    EXPECT_EQ(clips.cells[0].rowOffset, 0);
    EXPECT_EQ(clips.cells[1].type, pattern::CellUpdate::restart);
    EXPECT_EQ(clips.cells[1].rowOffset, 1);
}

TEST_F(PlayPageModelTest, AcceptsTheClipsOfItsColumns)
{
    pattern::ClipSet clips;
    clips.cells.resize(3);
    // There is no column 13, so this clip is filtered out and the other two keep their order, 12
    // before 11.
    clips.cells[0].module = 13;
    clips.cells[1].module = 12;
    clips.cells[2].module = 11;

    const auto accepted = model.acceptedCells(clips);
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0].module, 12);
    EXPECT_TRUE(model.canAccept(clips));

    // Leaves just the clip for the unknown column 13, and with nothing acceptable the set is
    // refused.
    clips.cells.resize(1);
    EXPECT_FALSE(model.canAccept(clips));
}

TEST_F(PlayPageModelTest, MapsCellsAndScenesThroughThePlayTags)
{
    EXPECT_EQ(model.makeTag(5, 11).getString("Type"), "playCells");
    // Column -1 turns the same call into a tag for the scene instead of one for a cell.
    EXPECT_EQ(model.makeTag(5, -1).getString("Type"), "scene");

    EXPECT_EQ(model.parseTag(controller::makeCellTag(9, 12)), std::optional<pattern::CellId>({9, 12}));
    // A well-formed cell tag is still rejected when its scene or its column is not in the
    // playlist, so a parsed cell can be looked up.
    EXPECT_EQ(model.parseTag(controller::makeCellTag(6, 12)), std::nullopt) << "no such scene";
    EXPECT_EQ(model.parseTag(controller::makeCellTag(9, 13)), std::nullopt) << "no such column";
    EXPECT_EQ(model.parseTag(controller::makeSceneTag(5)), std::nullopt) << "a scene is no cell";
}

} // namespace
