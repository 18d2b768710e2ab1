/*
 * Checks the undoable edits of a playlist, a grid of scene rows and sequencer columns with
 * optional cells. Each test fills a playlist, asks it for an action and usually runs that action
 * through perform, undo and perform again, comparing the saved XML text at every stage. The action
 * does the edit and its wrapper brings the notification, so the broadcasts are counted too. The
 * last test runs bare actions that must refuse and leave the playlist as it was.
 */
#include "foundation/undo/NotifyAction.h"
#include "patterns/Playlist.h"
#include "support/BroadcastCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using pattern::Playlist;
using pattern::PLRow;

namespace
{

juce::String savedText(Playlist& playlist)
{
    juce::XmlElement element("Playlist");
    playlist.save(element);
    return element.toString();
}

/** Scenes 1 ("Intro") and 2 ("Verse"), sequencers 10 and 20, with a few cells. */
void fillPlaylist(Playlist& playlist)
{
    // Ids feed into the sizes and colours, giving 71 and 72 pixels and colours ending in 31 and
    // 32, so an undo that mixed up two rows would change the saved text. Inserting at -1 appends.
    for (const auto& [id, name] : {std::pair<int, const char*>{1, "Intro"}, {2, "Verse"}})
    {
        auto row = std::make_unique<PLRow>(id);
        row->setName(name);
        row->setSize(70 + id);
        row->setColour(juce::Colour(0xff102030u + (juce::uint32)id));
        playlist.insertRow(std::move(row), -1);
    }

    playlist.addColumn(10);
    playlist.addColumn(20);
    // A size other than the default of 40 makes it visible if a column's size is lost. The cell at
    // row 1, column 20 stays empty for the set-cell test.
    playlist.setColumnSize(20, 64);
    playlist.setCell(1, 10, PlaylistCell{PlaylistCell::pattern, 3});
    playlist.setCell(2, 10, PlaylistCell{PlaylistCell::stop, 0});
    playlist.setCell(2, 20, PlaylistCell{PlaylistCell::restart, 0});
}

/**
    Performs the action wrapped as every caller wraps it, checks what it did,
    undoes it (back to the state before, byte for byte) and redoes it (the
    same state as after the first perform); one broadcast each time.
*/
void performUndoRedo(Playlist& playlist, std::shared_ptr<AbstractAction> action,
                     const std::function<void()>& checkPerformed)
{
    const auto before = savedText(playlist);
    const auto wrapped = makeNotifyAction(playlist, std::move(action));
    // The count of three is one each for perform, undo and redo, so the action and its wrapper
    // together may broadcast only once per call.
    testsupport::BroadcastCounter counter(playlist);

    ASSERT_TRUE(wrapped->perform());
    checkPerformed();
    const auto after = savedText(playlist);

    ASSERT_TRUE(wrapped->undo());
    EXPECT_EQ(savedText(playlist), before);

    // Redo is simply perform called again on the same object, so an action must not use up what it
    // needs the first time, such as the row it inserts.
    ASSERT_TRUE(wrapped->perform());
    EXPECT_EQ(savedText(playlist), after);
    EXPECT_EQ(counter.count, 3);
}

} // namespace

TEST(PlaylistActions, InsertRowAddsAHundredPixelSceneWithItsNameAndColour)
{
    Playlist playlist;
    fillPlaylist(playlist);

    // Position 1 lies between the two existing rows, hence the order 1, 5, 2.
    performUndoRedo(playlist, playlist.makeInsertRowAction(5, "Bridge", juce::Colour(0xff00ff00u), 1),
                    [&]
                    {
                        EXPECT_EQ(playlist.getRowIds(), (std::vector<int>{1, 5, 2}));
                        const auto row = playlist.findRow(5);
                        EXPECT_EQ(row->getName(), "Bridge");
                        EXPECT_EQ(row->getSize(), 100);
                        EXPECT_EQ(row->getColour(), juce::Colour(0xff00ff00u));
                    });
}

TEST(PlaylistActions, RemoveRowComesBackAtItsPlaceWithItsCells)
{
    Playlist playlist;
    fillPlaylist(playlist);

    // Row 1 is the first row and owns a cell. Undo has to put it back in front, with its name,
    // size, colour and that cell; appending it would change the saved text.
    performUndoRedo(playlist, playlist.makeRemoveRowAction(1),
                    [&]
                    {
                        EXPECT_EQ(playlist.getRowIds(), std::vector<int>{2});
                        EXPECT_FALSE(playlist.getCell(1, 10).has_value());
                    });
}

TEST(PlaylistActions, AddAndRemoveColumn)
{
    Playlist playlist;
    fillPlaylist(playlist);

    performUndoRedo(playlist, playlist.makeAddColumnAction(30),
                    [&]
                    {
                        EXPECT_EQ(playlist.getColumnIds(), (std::vector<int>{10, 20, 30}));
                        EXPECT_EQ(playlist.getColumnSize(30), 40);
                    });

    // The previous helper call ended with a redo, so column 30 is still there. Undo has to bring
    // column 10 back in first place, along with its cells in both rows.
    performUndoRedo(playlist, playlist.makeRemoveColumnAction(10),
                    [&] { EXPECT_EQ(playlist.getColumnIds(), (std::vector<int>{20, 30})); });
}

TEST(PlaylistActions, ReorderRowsAndColumns)
{
    Playlist playlist;
    fillPlaylist(playlist);
    playlist.addColumn(30);

    performUndoRedo(playlist, playlist.makeReorderRowAction({2, 1}),
                    [&] { EXPECT_EQ(playlist.getRowIds(), (std::vector<int>{2, 1})); });

    performUndoRedo(playlist, playlist.makeReorderColumnAction({30, 10, 20}),
                    [&] { EXPECT_EQ(playlist.getColumnIds(), (std::vector<int>{30, 10, 20})); });

    // Ids the order lacks go after the listed ones.
    playlist.makeReorderColumnAction({20})->perform();
    EXPECT_EQ(playlist.getColumnIds().front(), 20);
}

TEST(PlaylistActions, SetCellSetsAndErasesACell)
{
    Playlist playlist;
    fillPlaylist(playlist);

    // The target cell is empty at first, so undo has to erase it. A cell holding pattern 0 is a
    // real value, distinct from no cell at all.
    performUndoRedo(playlist, playlist.makeSetCellAction(1, 20, PlaylistCell{PlaylistCell::pattern, 0}),
                    [&] { EXPECT_EQ(playlist.getCell(1, 20), (PlaylistCell{PlaylistCell::pattern, 0})); });

    // Here the cell holds pattern 3 and an empty optional erases it, so undo has to restore the
    // old content.
    performUndoRedo(playlist, playlist.makeSetCellAction(1, 10, std::nullopt),
                    [&] { EXPECT_FALSE(playlist.getCell(1, 10).has_value()); });
}

TEST(PlaylistActions, AnActionWhoseTargetIsMissingOrAlreadyThereFailsAndChangesNothing)
{
    Playlist playlist;
    fillPlaylist(playlist);
    const auto before = savedText(playlist);

    // Making such an action succeeds; the refusal comes from perform, which looks at the playlist
    // as it is then. A false result means that nothing was changed and there is nothing to undo.
    const std::shared_ptr<AbstractAction> refused[] = {
        playlist.makeInsertRowAction(1, "Twin", {}, -1), // the id is taken
        playlist.makeRemoveRowAction(7),                 //
        playlist.makeAddColumnAction(10),                //
        playlist.makeRemoveColumnAction(99),             // would make undo invent a column
        playlist.makeSetCellAction(1, 99, PlaylistCell{}),
        playlist.makeSetCellAction(7, 10, PlaylistCell{}),
    };

    for (const auto& action : refused)
    {
        EXPECT_FALSE(action->perform());
        EXPECT_EQ(savedText(playlist), before);
    }
}
