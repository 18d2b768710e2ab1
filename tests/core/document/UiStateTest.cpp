/*
 * Checks how UiState keeps the pages, panels and selections of the window over a Dictionary
 * layout: its defaults, the trip through XML, clamping, and the rules for split pages. Each test
 * gets a state from makeState(), which also attaches a fresh broadcast counter, then drives the
 * setters and compares the pages as one (main, split, mode) tuple. Tests that measure a single
 * step set the counter back to zero after their set-up calls. The patch rig underneath supplies
 * operators to open and delete, which is how the context page rules are reached.
 */
#include "support/BroadcastCounter.h"
#include "support/PatchRig.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace ui;

namespace
{

class UiStateTest : public ::testing::Test, public PatchRig
{
protected:
    /** A fresh state over the fixture's layout, replacing the previous one, with its counter. */
    UiState* makeState()
    {
        // The counter is built on a reference to the old state, so it goes before that state does.
        counter.reset();
        // The new state is complete before the assignment destroys the previous one, so for a
        // moment both exist over the same layout.
        current = std::make_unique<UiState>(layout, open);
        // Attached after construction, so whatever the constructor broadcasts is not counted.
        counter = std::make_unique<BroadcastCounter>(*current);
        return current.get();
    }

    /** The pages as (main, split, mode). */
    static std::tuple<int, int, int> pages(const UiState& s)
    {
        // getPage(2) reads the split mode, next to the main page at 0 and the split page at 1.
        return {s.getPage(0), s.getPage(1), s.getPage(2)};
    }

    // Declaration order matters: members die in reverse, so the counter goes before the state, and
    // the state before the layout and open module it refers to. The patch and inspected module
    // belong to the base class and outlive them all.
    Dictionary layout;
    OpenModule open{*patch, *inspected};
    std::unique_ptr<UiState> current;
    std::unique_ptr<BroadcastCounter> counter;
};

} // namespace

TEST_F(UiStateTest, AnEmptyLayoutShowsTheGraphAloneWithOnlyThePropertiesPanel)
{
    auto* state = makeState();

    // The split page already holds 2 although mode 0 shows a single page.
    EXPECT_EQ(pages(*state), std::make_tuple(1, 2, 0));
    EXPECT_FALSE(state->isConsoleVisible());
    EXPECT_FALSE(state->isParametersVisible());
    EXPECT_TRUE(state->isPropertiesVisible());
    EXPECT_FALSE(state->isShowSearch());
    EXPECT_FALSE(state->isPropertiesPinned());
    EXPECT_EQ(state->getUtilityItem(), 0);
    EXPECT_EQ(layout.size(), 5) << "the five groups are made when missing";
}

TEST_F(UiStateTest, SavedValuesComeBackThroughTheXmlOfTheLayout)
{
    {
        auto* state = makeState();
        state->setConsoleVisible(true);
        state->setParametersVisible(true);
        state->setPropertiesVisible(false);
        state->setShowSearch(true);
        state->setUtilityItem(3);
        state->setSplitMode(1);
        state->setPropertiesPinned(true);
        state->setPage(0, 4);
        // Written straight into the group, not through a setter, to see that save() leaves items
        // it does not set alone.
        layout.getGroup("properties").setInt("width", 321);
        state->save();
    }
    // The first state is gone before the XML is written, so the second can get these values from
    // the XML alone.
    counter.reset();
    current.reset();

    juce::XmlElement saved("LAYOUT");
    layout.writeToXml(saved);
    auto* pagesGroup = saved.getChildByAttribute("name", "pages");
    ASSERT_NE(pagesGroup, nullptr);
    EXPECT_EQ(pagesGroup->getChildByAttribute("name", "mode")->getAllSubText(), "1");

    Dictionary reread;
    ASSERT_TRUE(reread.readFromXml(saved));
    UiState state(reread, open);

    EXPECT_TRUE(state.isConsoleVisible());
    EXPECT_TRUE(state.isParametersVisible());
    EXPECT_FALSE(state.isPropertiesVisible());
    EXPECT_TRUE(state.isShowSearch());
    EXPECT_EQ(state.getUtilityItem(), 3);
    // Page 4 was the main page when saved, yet the new state starts from the default 1 and 2; of
    // the three numbers, just the mode 1 comes back.
    EXPECT_EQ(pages(state), std::make_tuple(1, 2, 1)) << "pages never persist: a split shows graph and panel";
    // Pinning was switched on before saving and is off again here: it lasts as long as the state
    // object.
    EXPECT_FALSE(state.isPropertiesPinned());
    EXPECT_EQ(reread.getGroup("properties").getInt("width", 0), 321) << "other items of the groups stay";
}

TEST_F(UiStateTest, StoredTextsReadAsTheirGroupsSayAndNumbersOutOfRangeAreClamped)
{
    // The texts are stored before the state is built, as they would be after loading a layout.
    layout.getGroup("console").setText("visible", "yes");
    layout.getGroup("properties").setText("visible", "False");
    layout.getGroup("sidebar").setText("item", "9");
    layout.getGroup("pages").setText("mode", "-3");

    auto* state = makeState();
    EXPECT_TRUE(state->isConsoleVisible()) << "only \"false\" reads as false";
    // The comparison is case-sensitive: "False" with a capital counts as true.
    EXPECT_TRUE(state->isPropertiesVisible());
    // 9 is cut to the highest item, 4, and the mode -3 below is raised to 0.
    EXPECT_EQ(state->getUtilityItem(), 4);
    EXPECT_EQ(state->getSplitMode(), 0);
}

TEST_F(UiStateTest, SettersBroadcastOnlyForANewValue)
{
    auto* state = makeState();

    // Each of these calls repeats a default, so none may broadcast.
    state->setUtilityItem(0);
    state->setConsoleVisible(false);
    state->setPropertiesVisible(true);
    state->setPropertiesPinned(false);
    state->setPage(0, 1);
    EXPECT_EQ(counter->count, 0);

    // Three values that differ from the defaults, one broadcast each.
    state->setUtilityItem(2);
    state->setShowSearch(true);
    state->setParametersVisible(true);
    EXPECT_EQ(counter->count, 3);

    state->setPropertiesSourceName("Graph");
    state->setMidiPoolSelection({1, 3});
    EXPECT_EQ(counter->count, 3) << "the source name and list selections are stored silently";
    EXPECT_EQ(state->getMidiPoolSelection(), (std::vector<int>{1, 3}));

    // Clearing empties the list selection but leaves the source name, which is not a selection.
    state->clearSelections();
    EXPECT_TRUE(state->getMidiPoolSelection().empty());
    EXPECT_EQ(state->getPropertiesSourceName(), "Graph");
}

// A split page of 0, or one equal to the main page, is replaced: by 2 when the main page is 1,
// otherwise by 1. In the second case both the page (0 to 2) and the mode (0 to 1) change, still
// with a single broadcast.
TEST_F(UiStateTest, SplitModeFindsASecondPageWhenThereIsNoneOrItEqualsTheMain)
{
    const struct
    {
        int mainPage, splitPage, mode;
        std::tuple<int, int, int> expected;
        int broadcasts;
    } cases[] = {
        {1, 2, 1, {1, 2, 1}, 1}, // a usable split page: only the mode changes
        {1, 0, 1, {1, 2, 1}, 1}, // no split page beside graph: panel
        {3, 3, 2, {3, 1, 2}, 1}, // equal pages beside another page: graph
        {4, 0, 0, {4, 1, 0}, 1}, // even closing picks one and broadcasts
        {5, 3, 0, {5, 3, 0}, 0}, // nothing changed
    };

    for (auto& c : cases)
    {
        auto* state = makeState();
        state->setPage(1, c.splitPage);
        state->setPage(0, c.mainPage);
        // The set-up calls may broadcast themselves; from here on just setSplitMode counts.
        counter->count = 0;

        state->setSplitMode(c.mode);
        EXPECT_EQ(pages(*state), c.expected) << c.mainPage << "/" << c.splitPage << " mode " << c.mode;
        EXPECT_EQ(counter->count, c.broadcasts) << c.mainPage << "/" << c.splitPage << " mode " << c.mode;
    }
}

TEST_F(UiStateTest, SplitModeBroadcastsEvenWhenUnchangedIfItHadToPickAPage)
{
    auto* state = makeState();
    state->setSplitMode(1);
    state->setPage(0, 2); // equal to the split page: the split closes
    EXPECT_EQ(pages(*state), std::make_tuple(2, 0, 0));

    counter->count = 0;
    // The mode is 0 already, but the closed split left page 0, which is replaced by 1 because the
    // main page is 2. That replacement alone causes the broadcast.
    state->setSplitMode(0);
    EXPECT_EQ(pages(*state), std::make_tuple(2, 1, 0));
    EXPECT_EQ(counter->count, 1);
}

TEST_F(UiStateTest, MakingBothPagesOfASplitEqualClosesIt)
{
    auto* state = makeState();
    state->setSplitMode(1);
    counter->count = 0;

    state->setPage(0, 2);
    EXPECT_EQ(pages(*state), std::make_tuple(2, 0, 0));
    // Main page, split page and mode all change, yet listeners hear of it once.
    EXPECT_EQ(counter->count, 1);

    // Closing left no split page, so reopening beside page 2 picks page 1 rather than restoring an
    // earlier pair.
    state->setSplitMode(2);
    EXPECT_EQ(pages(*state), std::make_tuple(2, 1, 2));
}

TEST_F(UiStateTest, ShowOtherWindowKeepsTheSplitPageAloneAndAlwaysBroadcasts)
{
    auto* state = makeState();
    state->setSplitMode(1);
    counter->count = 0;

    // From 1/2 in mode 1 the split page 2 becomes the main page and also stays stored as the split
    // page. Equal pages are allowed here because no split is open.
    state->showOtherWindow();
    EXPECT_EQ(pages(*state), std::make_tuple(2, 2, 0));
    // There is no split left to close, and the call still adds a broadcast.
    state->showOtherWindow();
    EXPECT_EQ(counter->count, 2);
}

TEST_F(UiStateTest, ShowPageBesidePlacesTheNewPageNextToTheGivenOne)
{
    const struct
    {
        // page is where the request comes from and newPage is what should appear; page 0 stands
        // for no page.
        int mainPage, splitPage, mode, page, newPage;
        std::tuple<int, int, int> expected;
        // Tells whether anything was broadcast; the number of broadcasts is left open.
        bool broadcasts;
    } cases[] = {
        {1, 2, 0, 1, 6, {1, 6, 2}, true},  // one window: opens a horizontal split below
        {1, 2, 0, 0, 1, {1, 2, 0}, false}, // one window already showing it
        {1, 2, 1, 1, 6, {1, 6, 1}, true},  // beside the main page: into the split pane
        {1, 2, 1, 2, 6, {6, 2, 1}, true},  // beside the split page: into the main pane
        {1, 2, 1, 0, 6, {6, 2, 1}, true},  // from no page: into the main pane
        {1, 2, 1, 4, 2, {1, 2, 1}, false}, // already visible in the split
    };

    for (auto& c : cases)
    {
        auto* state = makeState();
        state->setPage(1, c.splitPage);
        state->setPage(0, c.mainPage);
        if (c.mode != 0)
            state->setSplitMode(c.mode);
        counter->count = 0;

        state->showPageBeside(c.page, c.newPage);
        EXPECT_EQ(pages(*state), c.expected)
            << "page " << c.page << " new " << c.newPage << " mode " << c.mode;
        EXPECT_EQ(counter->count > 0, c.broadcasts)
            << "page " << c.page << " new " << c.newPage << " mode " << c.mode;
    }
}

TEST_F(UiStateTest, DeletingTheOpenModuleClosesTheContextPage)
{
    enum Where
    {
        mainOfSplit,
        splitOfSplit,
        onlyPage
    };

    const struct
    {
        Where where;
        std::tuple<int, int, int> expected;
    } cases[] = {
        {mainOfSplit, {4, 4, 0}},  // the other page stays alone
        {splitOfSplit, {4, 0, 0}}, // the split closes
        {onlyPage, {1, 2, 0}},     // the graph is shown
    };

    for (auto& c : cases)
    {
        auto* sequencer = add(monoSequencerType);
        inspect(sequencer);
        // With the selection cleared, the page has to close because the opened module is deleted,
        // not because a selected one is.
        selection->clear();
        auto* state = makeState();

        if (c.where == onlyPage)
        {
            state->setPage(0, 6);
        }
        else
        {
            // Both pages are set while the mode is still 0, so no intermediate pair can close a
            // split; setSplitMode then finds two different pages and keeps them.
            state->setPage(0, c.where == mainOfSplit ? 6 : 4);
            state->setPage(1, c.where == mainOfSplit ? 4 : 6);
            state->setSplitMode(1);
        }

        remove(sequencer);
        EXPECT_EQ(pages(*state), c.expected) << "case " << (int)c.where;
    }
}

TEST_F(UiStateTest, ANewOpenModuleOrAnotherDeletionLeavesThePagesAlone)
{
    auto* sequencer = add(monoSequencerType);
    auto* other = add(midiInputType);
    auto* state = makeState();
    state->setPage(0, 6);
    counter->count = 0;

    // Page 6 is already showing when a module is opened, and the deleted operator was never
    // inspected, so neither step may move a page or broadcast.
    inspect(sequencer);
    remove(other);
    EXPECT_EQ(pages(*state), std::make_tuple(6, 2, 0));
    EXPECT_EQ(counter->count, 0);
}
