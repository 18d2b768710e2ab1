/*
 * Exercises the scene playlist model: a grid whose cells are addressed by row id and column id,
 * with its own XML format. Most tests fill a Playlist through the small helpers below, attach a
 * BroadcastCounter once the set-up is done, and then check both the resulting model and how often
 * it broadcast. Loading and clearing announce themselves once, while the single edits stay silent.
 * A refused load must leave the model as it was, which is checked by reading it back or by
 * comparing its saved XML.
 */
#include "core/document/DocumentSections.h"
#include "foundation/settings/ColourPalette.h"
#include "patterns/Playlist.h"
#include "support/BroadcastCounter.h"
#include "support/XmlFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

using pattern::Playlist;
using pattern::PLRow;

namespace
{

using testsupport::BroadcastCounter;
using testsupport::parse;
using testsupport::readFixture;

// Uses EXPECT because ASSERT needs a function returning void; after a failed save the test is
// marked as failed but still gets whatever was written to the element.
juce::XmlElement saved(Playlist& playlist)
{
    juce::XmlElement element("Playlist");
    EXPECT_TRUE(playlist.save(element));
    return element;
}

// Keeps the announced pointers in order of arrival. The tests detach the log by hand at their end,
// because it is declared after the playlist and therefore dies first, which would leave the
// disposer with a dangling listener.
struct DisposalLog : Disposer<PLRow*>::Listener
{
    void disposing(PLRow* row) override { disposed.push_back(row); }
    std::vector<PLRow*> disposed;
};

PlaylistCell patternCell(int index)
{
    return {PlaylistCell::pattern, index};
}

PlaylistCell typedCell(int type)
{
    return {type, 0};
}

// Position -1 appends, so rows end up in the order of the calls. Nothing checks the id for
// duplicates here, which a later test relies on.
void addRow(Playlist& playlist, int id, const juce::String& name = "Scene")
{
    auto row = std::make_unique<PLRow>(id);
    row->setName(name);
    playlist.insertRow(std::move(row), -1);
}

} // namespace

TEST(Playlist, LoadsTheFixtureAndSavesItBackUnchanged)
{
    const auto fixture = readFixture("playlist.xml");
    ASSERT_NE(fixture, nullptr);

    Playlist playlist;
    BroadcastCounter broadcasts(playlist);
    ASSERT_TRUE(playlist.load(*fixture));
    // One broadcast covers the whole load, however many rows, columns and cells came in.
    EXPECT_EQ(broadcasts.count, 1);

    ASSERT_EQ(playlist.getNumRows(), 3);
    EXPECT_EQ(playlist.getRow(0)->getId(), 2);
    EXPECT_EQ(playlist.getRow(1)->getName(), "Verse & chorus");
    EXPECT_EQ(playlist.getRow(1)->getSize(), 64);
    EXPECT_EQ(playlist.getRow(1)->getColour(), juce::Colour());
    // The alpha byte 0x80 has to survive loading, so a half-transparent colour does not turn
    // opaque.
    EXPECT_EQ(playlist.getRow(2)->getColour(), juce::Colour(0x80388e3c));
    EXPECT_FALSE(playlist.getRow(1)->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_TRUE(playlist.getRow(2)->getPropertiesSettings().isGroupOpen("Colour"));

    ASSERT_EQ(playlist.getNumColumns(), 2);
    EXPECT_EQ(playlist.getColumnId(0), 7);
    EXPECT_EQ(playlist.getColumnSize(7), 56);
    EXPECT_EQ(playlist.getCell(1, 7), patternCell(3));
    EXPECT_EQ(playlist.getCell(2, 7), typedCell(PlaylistCell::restart));
    // Row 4 exists, as its cell in column 9 shows, but has no cell in column 7. A missing cell is
    // nullopt and is distinct from a cell of type stop.
    EXPECT_EQ(playlist.getCell(4, 7), std::nullopt);
    EXPECT_EQ(playlist.getCell(2, 9), patternCell(0));
    EXPECT_EQ(playlist.getCell(4, 9), typedCell(PlaylistCell::stop));

    // Passing false makes the order of attributes count too, so the save has to reproduce the
    // fixture's attribute order as well as its elements and values.
    EXPECT_TRUE(saved(playlist).isEquivalentTo(fixture.get(), false)) << saved(playlist).toString();
}

// Both containers have to be written even with nothing in them, because load() refuses an element
// that lacks either one. Leaving out an empty container would make a new playlist impossible to
// load again.
TEST(Playlist, EmptyPlaylistSavesEmptyColumnsAndRowsAndLoadsThemBack)
{
    Playlist playlist;
    const auto element = saved(playlist);

    EXPECT_EQ(element.getNumChildElements(), 2);
    EXPECT_EQ(element.getChildElement(0)->getTagName(), "Columns");
    EXPECT_EQ(element.getChildElement(1)->getTagName(), "Rows");
    EXPECT_EQ(element.getChildElement(0)->getNumChildElements(), 0);
    EXPECT_EQ(element.getChildElement(1)->getNumChildElements(), 0);

    Playlist loaded;
    EXPECT_TRUE(loaded.load(element));
    EXPECT_EQ(loaded.getNumRows(), 0);
    EXPECT_EQ(loaded.getNumColumns(), 0);
}

TEST(Playlist, RefusesAnElementWithoutRowsOrColumnsAndChangesNothing)
{
    // The first text lacks Columns, the second lacks Rows and the third lacks both. Neither
    // container is optional, even when the other one holds valid content.
    const char* cases[] = {
        "<Playlist><Rows><Row Id='5'/></Rows></Playlist>",
        "<Playlist><Columns><Column Id='5'/></Columns></Playlist>",
        "<Playlist/>",
    };

    for (const auto* text : cases)
    {
        Playlist playlist;
        addRow(playlist, 1, "Kept");
        playlist.addColumn(3);
        BroadcastCounter broadcasts(playlist);

        EXPECT_FALSE(playlist.load(*parse(text))) << text;
        EXPECT_EQ(broadcasts.count, 0) << text;
        ASSERT_EQ(playlist.getNumRows(), 1) << text;
        EXPECT_EQ(playlist.getRow(0)->getName(), "Kept");
        EXPECT_EQ(playlist.getNumColumns(), 1) << text;
    }
}

// Absent attributes and children fall back to defaults instead of failing the load. Rows stand
// before Columns in this text, the reverse of what save() writes, so the order of the two
// containers must not matter to load().
TEST(Playlist, MissingChildrenReadAsTheirDefaults)
{
    Playlist playlist;
    ASSERT_TRUE(
        playlist.load(*parse("<Playlist><Rows><Row/></Rows>"
                             "<Columns><Column><PlaylistCells><Cell/></PlaylistCells></Column></Columns>"
                             "</Playlist>")));

    ASSERT_EQ(playlist.getNumRows(), 1);
    const auto row = playlist.getRow(0);
    EXPECT_EQ(row->getId(), 0);
    EXPECT_EQ(row->getName(), "");
    // The default for a missing size in XML is 40, whereas a newly constructed PLRow has size 100.
    // Likewise a missing name loads as empty and not as "Scene".
    EXPECT_EQ(row->getSize(), 40);
    EXPECT_EQ(row->getColour(), juce::Colour());
    EXPECT_TRUE(row->getPropertiesSettings().isGroupOpen("General"));

    ASSERT_EQ(playlist.getNumColumns(), 1);
    EXPECT_EQ(playlist.getColumnId(0), 0);
    EXPECT_EQ(playlist.getColumnSize(0), 40);
    // The cell names no row and so belongs to row 0. It can be found because the row without an Id
    // was also given id 0.
    EXPECT_EQ(playlist.getCell(0, 0), patternCell(0));
}

// The other cell types are deliberately given the indices 5, 6 and 7. Saving must omit these
// numbers, and loading must then yield 0 for them.
TEST(Playlist, OnlyPatternCellsCarryAPatternIndex)
{
    Playlist playlist;
    addRow(playlist, 1);
    addRow(playlist, 2);
    addRow(playlist, 3);
    addRow(playlist, 4);
    playlist.addColumn(10);
    playlist.setCell(1, 10, patternCell(0));
    playlist.setCell(2, 10, PlaylistCell{PlaylistCell::continuePlaying, 5});
    playlist.setCell(3, 10, PlaylistCell{PlaylistCell::restart, 6});
    playlist.setCell(4, 10, PlaylistCell{PlaylistCell::stop, 7});

    const auto element = saved(playlist);
    const auto* cells =
        element.getChildByName("Columns")->getChildByName("Column")->getChildByName("PlaylistCells");
    ASSERT_EQ(cells->getNumChildElements(), 4);
    // Index 0 is a real pattern and must be written out; treating zero as "nothing to save" would
    // be wrong here.
    EXPECT_EQ(cells->getChildElement(0)->getChildByName("Pattern")->getAllSubText(), "0");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(cells->getChildElement(i)->getChildByName("Pattern"), nullptr);

    Playlist loaded;
    ASSERT_TRUE(loaded.load(element));
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(loaded.getCell(row, 10)->patternIndex, 0);
    // The pattern cell has to keep its type as well as its index, since an index of 0 alone would
    // not tell it from the three cells above.
    EXPECT_EQ(loaded.getCell(1, 10), patternCell(0));
}

TEST(Playlist, TheLaterOfTwoCellsForOneRowWins)
{
    const auto element = parse("<Playlist><Columns><Column Id='3'><PlaylistCells>"
                               "<Cell Row='1' Type='0'><Pattern>2</Pattern></Cell>"
                               "<Cell Row='1' Type='0'><Pattern>8</Pattern></Cell>"
                               "</PlaylistCells></Column></Columns></Playlist>");

    // Calls the column loader directly, because load() would refuse this document for its missing
    // Rows. The result is keyed by row id, so the second cell replaces the first: pattern 8
    // remains and 2 is gone.
    const auto cells =
        Playlist::loadColumnCells(*element->getChildByName("Columns")->getChildByName("Column"));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.at(1), patternCell(8));
}

TEST(Playlist, CellsOfRowsThatDoNotExistAreNeverReturnedAndNotSaved)
{
    Playlist playlist;
    addRow(playlist, 1);
    playlist.addColumn(5);
    playlist.setCell(1, 5, patternCell(1));
    // Accepted without complaint although row 99 does not exist; the check on the row comes when
    // cells are read or saved.
    playlist.setCell(99, 5, patternCell(2));

    EXPECT_EQ(playlist.getCell(99, 5), std::nullopt);

    Playlist loaded;
    ASSERT_TRUE(loaded.load(saved(playlist)));
    // Adding row 99 after the reload is what proves the point: a stray cell in the saved XML would
    // stay hidden as long as its row was missing, and would show up now.
    addRow(loaded, 99);
    EXPECT_EQ(loaded.getCell(99, 5), std::nullopt);
    EXPECT_EQ(loaded.getCell(1, 5), patternCell(1));
}

TEST(Playlist, LoadKeepsExtremeButValidValuesAndSavesThemBack)
{
    // The ids sit at both ends of the int range, the column size is the smallest allowed and the
    // row size the largest. The colour text is not a hexadecimal number, yet it must not make the
    // load fail.
    const auto element =
        parse("<Playlist><Columns><Column Id='-2147483648'><Size>0</Size><PlaylistCells>"
              "<Cell Row='2147483647' Type='3'><Pattern>4</Pattern></Cell>"
              "</PlaylistCells></Column></Columns>"
              "<Rows><Row Id='2147483647'><Size>100000</Size><Colour>zz</Colour></Row></Rows>"
              "</Playlist>");

    Playlist playlist;
    ASSERT_TRUE(playlist.load(*element));
    EXPECT_EQ(playlist.getColumnSize(INT_MIN), 0);
    // The text gives this cell a Pattern of 4, but type 3 is not a pattern cell, so the index is
    // dropped and reads as 0.
    EXPECT_EQ(playlist.getCell(INT_MAX, INT_MIN), typedCell(3));
    // 100000 is still accepted, while 100001 is refused in the next test, so the limit itself is
    // inside the permitted range.
    EXPECT_EQ(playlist.getRow(0)->getSize(), Playlist::maxSize);

    Playlist reloaded;
    ASSERT_TRUE(reloaded.load(saved(playlist)));
    EXPECT_EQ(reloaded.getCell(INT_MAX, INT_MIN), typedCell(3));
}

TEST(Playlist, RefusesDuplicateIdsUnknownCellTypesAndBadSizesAndChangesNothing)
{
    // In order: a repeated row id, a repeated column id, cell types above and below the known
    // ones, a negative column size, a negative row size, and a row size one over the limit. The
    // type -1 case has no rows at all, so a cell's type is checked even when its row does not
    // exist.
    const char* const documents[] = {
        "<Playlist><Columns/><Rows><Row Id='1'/><Row Id='1'/></Rows></Playlist>",
        "<Playlist><Columns><Column Id='5'/><Column Id='5'/></Columns><Rows/></Playlist>",
        "<Playlist><Columns><Column Id='5'><PlaylistCells><Cell Row='1' Type='77'/></PlaylistCells></Column>"
        "</Columns><Rows><Row Id='1'/></Rows></Playlist>",
        "<Playlist><Columns><Column Id='5'><PlaylistCells><Cell Row='1' Type='-1'/></PlaylistCells></Column>"
        "</Columns><Rows/></Playlist>",
        "<Playlist><Columns><Column Id='5'><Size>-5</Size></Column></Columns><Rows/></Playlist>",
        "<Playlist><Columns/><Rows><Row Id='1'><Size>-5</Size></Row></Rows></Playlist>",
        "<Playlist><Columns/><Rows><Row Id='1'><Size>100001</Size></Row></Rows></Playlist>",
    };

    for (const auto* text : documents)
    {
        Playlist playlist;
        addRow(playlist, 9, "Kept");
        playlist.addColumn(3);
        // A snapshot of the saved form covers names, sizes, columns and cells in one comparison,
        // so a load that replaced just part of the model before failing would be noticed.
        const auto before = saved(playlist);
        BroadcastCounter counter(playlist);

        EXPECT_FALSE(playlist.load(*parse(text))) << text;
        EXPECT_TRUE(saved(playlist).isEquivalentTo(&before, false)) << text;
        EXPECT_EQ(counter.count, 0) << text;
    }
}

TEST(Playlist, ClearTellsEveryRowsListenersEmptiesAndBroadcasts)
{
    Playlist playlist;
    addRow(playlist, 1);
    addRow(playlist, 2);
    playlist.addColumn(4);
    DisposalLog log;
    // Held across clear() so the addresses can still be compared after the playlist has let go of
    // its rows.
    auto first = playlist.getRow(0);
    auto second = playlist.getRow(1);
    playlist.getRowDisposer().addListener(&log);
    BroadcastCounter broadcasts(playlist);

    playlist.clear();

    // The listeners hear of the rows in playlist order, from first to last.
    EXPECT_EQ(log.disposed, (std::vector<PLRow*>{first.get(), second.get()}));
    EXPECT_EQ(playlist.getNumRows(), 0);
    EXPECT_EQ(playlist.getNumColumns(), 0);
    EXPECT_EQ(broadcasts.count, 1);

    playlist.getRowDisposer().removeListener(&log);
}

TEST(Playlist, SetDefaultChangesNothingAndStaysQuiet)
{
    Playlist playlist;
    addRow(playlist, 1);
    BroadcastCounter broadcasts(playlist);

    playlist.setDefault();

    EXPECT_EQ(playlist.getNumRows(), 1);
    EXPECT_EQ(broadcasts.count, 0);
}

// Covers inserting, resizing, setting cells and removing in one run. Code that edits a playlist
// this way cannot count on a broadcast to refresh its listeners.
TEST(Playlist, MutatorsChangeTheModelSilently)
{
    Playlist playlist;
    BroadcastCounter broadcasts(playlist);

    addRow(playlist, 1);
    playlist.insertRow(std::make_unique<PLRow>(2), 0);
    playlist.addColumn(8);
    playlist.insertColumn(6, 0);
    playlist.setColumnSize(8, 90);
    playlist.setCell(1, 8, patternCell(2));
    playlist.setCell(1, 77, patternCell(2)); // no such column: nothing
    playlist.removeColumn(6);
    playlist.removeRow(2);

    EXPECT_EQ(broadcasts.count, 0);
    EXPECT_EQ(playlist.getNumRows(), 1);
    EXPECT_EQ(playlist.getNumColumns(), 1);
    EXPECT_EQ(playlist.getColumnSize(8), 90);
    EXPECT_EQ(playlist.getCell(1, 8), patternCell(2));
    // Setting a cell in an unknown column must not create that column as a side effect.
    EXPECT_FALSE(playlist.containsColumn(77));
}

TEST(Playlist, RowsBroadcastNameAndColourChangesButNotSizeChanges)
{
    PLRow row(3);
    BroadcastCounter broadcasts(row);

    EXPECT_EQ(row.getName(), "Scene");
    EXPECT_EQ(row.getSize(), 100);
    // A row built directly starts with palette entry 0 whatever its id; the colour derived from an
    // id is a separate function, which gives entry 15 for id 3.
    EXPECT_EQ(row.getColour(), colourPalette::get(0));

    // Writing the value a row already has is not a change, so these two setters stay quiet. The
    // size does change, from 100 to 30, and is silent all the same.
    row.setName("Scene");
    row.setColour(colourPalette::get(0));
    row.setSize(30);
    EXPECT_EQ(broadcasts.count, 0);

    row.setName("Bridge");
    row.setColour(juce::Colours::red);
    EXPECT_EQ(broadcasts.count, 2);
}

// Loading refuses repeated ids, but insertRow() lets them in, so removal by id has to deal with
// several matches. Stopping at the first match would leave "c" behind without its cells.
TEST(Playlist, RemovingARowIdThatTwoRowsShareRemovesBothAndTheirCells)
{
    Playlist playlist;
    addRow(playlist, 1, "a");
    addRow(playlist, 2, "b");
    addRow(playlist, 1, "c");
    playlist.addColumn(5);
    playlist.setCell(1, 5, patternCell(4));
    DisposalLog log;
    auto a = playlist.getRow(0);
    auto c = playlist.getRow(2);
    playlist.getRowDisposer().addListener(&log);

    playlist.removeRow(1);

    EXPECT_EQ(log.disposed, (std::vector<PLRow*>{a.get(), c.get()}));
    ASSERT_EQ(playlist.getNumRows(), 1);
    EXPECT_EQ(playlist.getRow(0)->getName(), "b");
    // Cells of a missing row are never returned, so the row has to come back before the lookup can
    // show that its cell was really erased.
    addRow(playlist, 1);
    EXPECT_EQ(playlist.getCell(1, 5), std::nullopt);

    playlist.getRowDisposer().removeListener(&log);
}

TEST(Playlist, LooksUpRowsAndColumnsByIdAndOffset)
{
    Playlist playlist;
    addRow(playlist, 10);
    addRow(playlist, 20);
    addRow(playlist, 30);
    playlist.addColumn(7);
    playlist.addColumn(8);

    EXPECT_EQ(playlist.indexOfRow(30), 2);
    EXPECT_EQ(playlist.indexOfRow(31), std::nullopt);
    EXPECT_EQ(playlist.findRow(31), nullptr);
    // The distance is the second row's index minus the first's: 0 - 2 = -2.
    EXPECT_EQ(playlist.getRowDistance(30, 10), -2);
    EXPECT_EQ(playlist.getRowIdAtOffset(10, 2), 30);
    // Offsets neither wrap nor clamp. From index 0, three steps on gives 3, one past the last row;
    // from index 1, two steps back gives -1. An unknown id has no position, so even offset 0 finds
    // nothing.
    EXPECT_EQ(playlist.getRowIdAtOffset(10, 3), std::nullopt);
    EXPECT_EQ(playlist.getRowIdAtOffset(20, -2), std::nullopt);
    EXPECT_EQ(playlist.getRowIdAtOffset(31, 0), std::nullopt);
    EXPECT_EQ(playlist.getColumnIdAtOffset(8, -1), 7);
    EXPECT_EQ(playlist.getColumnIdAtOffset(8, 1), std::nullopt);
}

TEST(Playlist, NewSceneIdsAndNamesSkipThoseInUse)
{
    Playlist empty;
    EXPECT_EQ(empty.makeNewRowIds(1), std::vector<int>{1});
    EXPECT_EQ(empty.makeNewRowNames(1), juce::StringArray("Scene"));
    EXPECT_TRUE(empty.makeNewRowNames(0).isEmpty());

    Playlist playlist;
    addRow(playlist, 1, "Scene");
    addRow(playlist, 2, "Scene (3)");
    addRow(playlist, 4, "scene (2)");
    // Ids 1, 2 and 4 are taken, so the gap at 3 is filled first and 5 follows.
    EXPECT_EQ(playlist.makeNewRowIds(2), (std::vector<int>{3, 5}));
    // "Scene" and "Scene (3)" are taken. The comparison is case-sensitive, so "scene (2)" does not
    // block "Scene (2)", and the next free number after that is 4.
    EXPECT_EQ(playlist.makeNewRowNames(2), juce::StringArray("Scene (2)", "Scene (4)"));
}

TEST(Playlist, DefaultSceneColourComesFromThePaletteByRowId)
{
    // The entries agree with id * id * 3581 modulo 42. For id 5 that is 25 * 3581 = 89525, which
    // leaves 23. Squaring drops the sign, so -3 lands on the same entry as 3.
    const std::pair<int, int> cases[] = {{1, 11}, {2, 2}, {3, 15}, {4, 8}, {5, 23}, {6, 18}, {-3, 15}};
    for (const auto& [rowId, entry] : cases)
        EXPECT_EQ(pattern::rowColourForId(rowId), colourPalette::get(entry)) << rowId;

    // Ids whose square times 3581 leaves 32 bits still land on the palette, as the 64-bit formula gives.
    EXPECT_EQ(pattern::rowColourForId(775), colourPalette::get((int)((775LL * 775 * 3581) % 42)));
    // Here even 64 bits cannot hold the full product, so the expected value reduces the square
    // modulo 42 before multiplying. The square leaves 1, and 3581 leaves 11, the same entry as for
    // id 1.
    EXPECT_EQ(pattern::rowColourForId(INT_MAX),
              colourPalette::get((int)(((long long)INT_MAX * INT_MAX % 42) * 3581 % 42)));
}

TEST(Playlist, ADocumentWithoutAPlaylistLeavesItEmpty)
{
    Playlist playlist;
    DocumentSections sections;
    sections.add("Playlist", playlist);

    const auto withPlaylist = std::make_unique<juce::XmlElement>("Program");
    // The parent element takes ownership of the child, hence the release().
    withPlaylist->addChildElement(readFixture("playlist.xml").release());
    ASSERT_TRUE(sections.load(*withPlaylist));
    ASSERT_EQ(playlist.getNumRows(), 3);

    // Attached after the first load, so that load's own broadcast is not counted.
    BroadcastCounter broadcasts(playlist);
    // A document without the section still loads successfully. The registered playlist is emptied
    // instead of keeping the three rows of the previous document.
    EXPECT_TRUE(sections.load(juce::XmlElement("Program")));
    EXPECT_EQ(playlist.getNumRows(), 0);
    EXPECT_EQ(playlist.getNumColumns(), 0);
    EXPECT_EQ(broadcasts.count, 1); // the clear
}
