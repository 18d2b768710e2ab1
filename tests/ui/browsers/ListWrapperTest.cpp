/*
 * Tests ListWrapper, the table view of found presets, by itself in a window, and the reading of
 * the favourites setting. Presets are appended in batches and broadcast, as a running search would
 * do, and the tests read back the order and the selection through the list's sorted presets.
 * Sorting takes effect through messages, so the tests wait for it instead of reading at once.
 * Layouts are checked by destroying the list and building another on the same settings.
 */
#include "support/WindowFixture.h"

#include "foundation/text/TimeAndSizeText.h"
#include "library/FindPresets.h"
#include "ui/browsers/ListWrapper.h"
#include "ui/browsers/PresetBrowserSettings.h"

namespace
{
// The time decides the rest: above 0 it makes a user preset under "[User]/", and 0 makes a factory
// program under "[Fact]/". So preset("m", 1) has the path "[User]/m".
presetfinder::PresetEntry preset(const juce::String& name, juce::int64 modified = 0,
                                 const juce::String& author = {})
{
    presetfinder::PresetEntry e;
    e.name = name;
    e.author = author;
    e.path = (modified > 0 ? "[User]/" : "[Fact]/") + name;
    e.kind = modified > 0 ? presetfinder::PresetEntry::userPreset : presetfinder::PresetEntry::factoryProgram;
    e.modified = modified;
    return e;
}

// Owns the presets, favourites and settings that a list works on, so a test can replace the list
// and keep its data.
class ListViewTest : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base class ends just that function, so it has to be asked for here before
        // a window is made.
        if (IsSkipped())
            return;
        make();
    }

    void make()
    {
        // The old list goes before the new one is built, so two of them never work on the same
        // settings at once.
        list.reset();
        list = std::make_unique<ListWrapper>(presets, favourites, &settings);
        list->setSize(560, 300);
        list->addToDesktop(0);
        list->setVisible(true);
    }

    void arrive(std::vector<presetfinder::PresetEntry> batch)
    {
        presets.append(std::move(batch));
        presets.broadcast();
    }

    juce::StringArray shownNames() const
    {
        juce::StringArray names;
        for (int r = 0; r < list->getSortedPresets().size(); ++r)
            names.add(list->getSortedPresets().get(r).name);
        return names;
    }

    juce::StringArray selectedNames() const
    {
        juce::StringArray names;
        for (int i = 0; i < list->getNumSelected(); ++i)
            names.add(list->getSelectedPreset(i).name);
        return names;
    }

    void sortBy(int column, bool forwards)
    {
        // The header reports a new sort column later, through a message. Waiting until the presets
        // carry both column and direction keeps a test from reading the former order.
        list->getTable().getHeader().setSortColumnId(column, forwards);
        loop.runUntil(
            [&]
            {
                return list->getSortedPresets().getColumn() == column &&
                       list->getSortedPresets().isForwards() == forwards;
            });
    }

    // Declared before the list, so they are still there while it is destroyed.
    presetfinder::Presets presets;
    URLs favourites;
    juce::PropertySet settings;
    std::unique_ptr<ListWrapper> list;
};
} // namespace

TEST_F(ListViewTest, EachColumnSortsEitherWay)
{
    arrive({preset("Banana", 3000, "zed"), preset("factory"), preset("apple", 1000, "Amy"),
            preset("cherry", 2000, "bo")});
    EXPECT_EQ(shownNames(), juce::StringArray({"Banana", "factory", "apple", "cherry"}))
        << "found order at first";

    struct Case
    {
        int column;
        bool forwards;
        juce::StringArray order;
    };
    // Names and authors sort regardless of case, so "apple" comes before "Banana". The factory
    // preset has no time and comes after 1000, 2000 and 3000 when sorting forwards, not before
    // them as a plain 0 would; its empty author does come first.
    for (const auto& c : {Case{ListWrapper::nameColumn, true, {"apple", "Banana", "cherry", "factory"}},
                          Case{ListWrapper::nameColumn, false, {"factory", "cherry", "Banana", "apple"}},
                          Case{ListWrapper::modifiedColumn, true, {"apple", "cherry", "Banana", "factory"}},
                          Case{ListWrapper::modifiedColumn, false, {"factory", "Banana", "cherry", "apple"}},
                          Case{ListWrapper::authorColumn, true, {"factory", "apple", "cherry", "Banana"}}})
    {
        sortBy(c.column, c.forwards);
        EXPECT_EQ(shownNames(), c.order) << c.column << " " << c.forwards;
    }
}

TEST_F(ListViewTest, TheSelectionFollowsItsPresetsAcrossSortsAndBatches)
{
    sortBy(ListWrapper::nameColumn, true);
    arrive({preset("m", 1), preset("x", 2)});
    list->getTable().selectRow(1); // x
    EXPECT_EQ(selectedNames(), juce::StringArray("x"));

    // The table selects by row, and x moves from row 1 to row 3 here, so the selection has to be
    // carried over to the new row.
    arrive({preset("a", 3), preset("b", 4), preset("y", 5)});
    EXPECT_EQ(shownNames(), juce::StringArray({"a", "b", "m", "x", "y"}));
    EXPECT_EQ(selectedNames(), juce::StringArray("x")) << "sorted in before it";

    list->getTable().selectRow(0, false, false); // a and x
    sortBy(ListWrapper::nameColumn, false);
    // Backwards the rows are y, x, m, b, a, so x is now the first of the two selected.
    EXPECT_EQ(selectedNames(), juce::StringArray({"x", "a"}));

    // An emptied list forgets the selection: the same x arriving again must not be selected by its
    // old path.
    presets.clear();
    presets.broadcast();
    EXPECT_EQ(list->getNumSelected(), 0);
    arrive({preset("x", 2)});
    EXPECT_EQ(list->getNumSelected(), 0) << "a new search starts with nothing selected";
}

TEST_F(ListViewTest, TheColumnsStartAtTheirWidthsAndTheModifiedDateIsCompactBelow116Pixels)
{
    auto& header = list->getTable().getHeader();
    // The default widths, 300, 100 and 120, add up to exactly this width.
    list->setSize(520, 300);
    EXPECT_EQ(header.getColumnWidth(ListWrapper::nameColumn), 300);
    EXPECT_EQ(header.getColumnWidth(ListWrapper::authorColumn), 100);
    EXPECT_EQ(header.getColumnWidth(ListWrapper::modifiedColumn), 120);
    EXPECT_EQ(list->getTable().getRowHeight(), 22);

    const auto time = juce::Time(2024, 2, 3, 10, 20).toMilliseconds();
    const auto p = preset("p", time);
    // One pixel decides: a width of 115 gives the compact form and 116 the full one. The expected
    // text comes from the same formatter, so the test does not depend on its wording.
    EXPECT_EQ(ListWrapper::getModifiedText(p, 115), formatFileTime(juce::Time(time), true, false));
    EXPECT_EQ(ListWrapper::getModifiedText(p, 116), formatFileTime(juce::Time(time), false, false));
    // Without a file time the cell stays empty, however wide it is.
    EXPECT_EQ(ListWrapper::getModifiedText(preset("factory"), 200), "");
}

TEST_F(ListViewTest, AHiddenColumnAndTheSortComeBackAtTheNextOpening)
{
    arrive({preset("b", 2), preset("a", 1)});
    auto& header = list->getTable().getHeader();
    header.setColumnVisible(ListWrapper::authorColumn, false);
    sortBy(ListWrapper::modifiedColumn, false);
    list.reset();

    const auto layout = settings.getValue("PresetBrowserListView");
    EXPECT_TRUE(layout.startsWith("<TABLELAYOUT")) << layout;

    make();
    EXPECT_FALSE(list->getTable().getHeader().isColumnVisible(ListWrapper::authorColumn));
    // The restored sort also arrives through a message, so the order is not read before it has.
    loop.runUntil([&] { return list->getSortedPresets().getColumn() == ListWrapper::modifiedColumn; });
    EXPECT_EQ(shownNames(), juce::StringArray({"b", "a"}));
}

TEST_F(ListViewTest, ALayoutThatIsNoTableLayoutOrNotSoundLeavesTheDefault)
{
    // Thousands of tags opened and never closed: a parser that recursed into each would need a
    // stack level for every one.
    std::string deep;
    for (int i = 0; i < 50000; ++i)
        deep += "<TABLELAYOUT>";
    // A wrong root element, text that is no XML, and the deep nesting each have to leave the
    // author column visible and no sort column, which is id 0.
    for (const auto& value :
         {juce::String("<OTHER sortedCol=\"1\"/>"), juce::String("not xml"), juce::String(deep)})
    {
        settings.setValue("PresetBrowserListView", value);
        make();
        EXPECT_TRUE(list->getTable().getHeader().isColumnVisible(ListWrapper::authorColumn));
        EXPECT_EQ(list->getTable().getHeader().getSortColumnId(), 0);
    }
}

TEST_F(ListViewTest, TheFavouritesSettingIsBoundedBeforeUse)
{
    struct Case
    {
        juce::String text, favourites;
    };
    const auto longPath = "[User]/" + juce::String::repeatedString("x", 1100);

    // Entries are dropped one by one, not the whole setting. Case one loses the paths with "." or
    // ".." parts and the repeat that differs in case alone; case two is a million commas with
    // nothing between them; case three drops a path of 1107 characters and keeps its neighbour;
    // case four drops a control character and an untagged word.
    for (const auto& c :
         {Case{"[User]/a.xml,[User]/../../x,[User]/./y,[Fact]/1,[user]/A.XML", "[User]/a.xml,[Fact]/1"},
          Case{juce::String::repeatedString(",", 1 << 20), ""}, Case{longPath + ",[Fact]/2", "[Fact]/2"},
          Case{"[User]/a\x01.xml,nonsense,[Fact]", "[Fact]"}})
    {
        settings.setValue("Favourites", c.text);
        EXPECT_EQ(presetbrowser::readFavourites(&settings).toString(), c.favourites)
            << c.text.substring(0, 40);
    }

    juce::StringArray many;
    for (int i = 0; i < 5000; ++i)
        many.add("[Fact]/" + juce::String(i));
    settings.setValue("Favourites", many.joinIntoString(","));
    // Of 5000 different valid paths, no more than the limit are kept.
    EXPECT_EQ(presetbrowser::readFavourites(&settings).size(), presetbrowser::maxFavourites);
    // With no settings at all the favourites are empty.
    EXPECT_EQ(presetbrowser::readFavourites(nullptr).size(), 0);
}
