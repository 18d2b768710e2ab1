/*
 * Tests the container that shows pages in a main pane and an optional split pane, together with
 * the bars, keys and dividers that control it. Tests change the shared layout state directly or
 * through buttons and keys, then check that both the state and the panes have followed. Counting
 * makers show when a page is made, chosen or handed to a pane. The container reads its split sizes
 * from the layout and writes them back when destroyed, so the order of storing a size, opening and
 * resetting matters.
 */
#include "BarDrag.h"
#include "EditorRig.h"
#include "support/PatchRig.h"

#include "core/document/UiState.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/operators/OpenModule.h"
#include "root/EditorState.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "support/MessageLoop.h"
#include "support/WindowFixture.h"
#include "support/XErrors.h"
#include "ui/window/PagesContainer.h"
#include "ui/window/PanelBar.h"
#include "values/attributes/AttrString.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgRadioButton.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace ui;

namespace
{

/** The pages container over a real layout state and open module, with makers that count what they make. */
class PagesTest : public ::testing::Test, public testsupport::PatchRig
{
protected:
    // Registers the default key commands, without which keyOf() would have no keys to look up for
    // the tests.
    PagesTest()
    {
        testsupport::ignoreXErrors();
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
    }

    /** Makers for the ids given; every other page stays a placeholder. */
    PageMakers makersFor(std::initializer_list<int> ids)
    {
        PageMakers makers;
        for (int id : ids)
            makers[id] = {[this, id]
                          {
                              // Indexing adds the id to the map on its first use. Comparing the
                              // whole map therefore also proves that no other page was made.
                              ++made[id];
                              auto page = std::make_unique<juce::Component>();
                              page->setName("made " + juce::String(id));
                              return page;
                          },
                          [this, id](juce::Component&) { ++chosen[id]; },
                          [this, id](juce::Component&) { ++handedOut[id]; }};
        return makers;
    }

    // Opens a container of the given size over the fixture's state. A container from an earlier
    // call is destroyed only after the new one is built, and references to it end there. As its
    // end writes split sizes into the same layout, tests that store sizes case by case reset pages
    // themselves first.
    PagesContainer& open(PageMakers makers, int width = 800, int height = 600)
    {
        pages = std::make_unique<PagesContainer>(layout, state, openModule, shortcuts, std::move(makers));
        pages->setSize(width, height);
        return *pages;
    }

    PagesContainer& open() { return open(makersFor({1, 2, 3, 4, 5, 6})); }

    juce::KeyPress keyOf(const char* command) const { return shortcuts.getKeyPress(command, 0); }

    // Presses Return on the button in place of a mouse click. The cast is to a reference, so a
    // component that is no radio button throws std::bad_cast instead of being passed over.
    void click(juce::Component& button)
    {
        auto& radio = dynamic_cast<mivo::RadioButton&>(button);
        radio.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    }

    static juce::Component* contentOf(Page& pane) { return pane.getContent(); }

    // The order follows the references: the state needs the layout and the open module, and the
    // container needs all of them. The container comes after them and after the counters its
    // makers write to, so it is destroyed before them.
    Dictionary layout;
    OpenModule openModule{*patch, *inspected};
    UiState state{layout, openModule};
    keyboard::Shortcuts shortcuts;
    std::map<int, int> made, chosen, handedOut;
    std::unique_ptr<PagesContainer> pages;
    testsupport::MessageLoop loop;
};

} // namespace

TEST_F(PagesTest, EachPageIsMadeOnItsFirstUseAndKeptAfterwards)
{
    auto& container = open();
    EXPECT_EQ(made, (std::map<int, int>{{1, 1}})) << "only the graph page exists at first";
    EXPECT_EQ(contentOf(container.getMainPane()), container.findPage(1));

    // Pages 1 and 4 come round a second time to show that they are reused. The list ends on 4, the
    // page the loop over bad ids expects to find still showing.
    for (int id : {2, 3, 4, 5, 6, 1, 4})
    {
        container.showPageIn(container.getMainPane(), id);
        EXPECT_EQ(contentOf(container.getMainPane()), container.findPage(id)) << id;
    }

    EXPECT_EQ(made, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));

    for (int id : {0, 7, -1})
    {
        EXPECT_EQ(container.getOrCreatePage(id), nullptr) << id;
        container.showPageIn(container.getMainPane(), id);
        EXPECT_EQ(contentOf(container.getMainPane()), container.findPage(4))
            << "ids outside 1 to 6 change nothing";
    }
}

TEST_F(PagesTest, APageWithoutAMakerIsAnEmptyPlaceholder)
{
    auto& container = open(makersFor({1}));
    // The page is chosen through the state, not the container, so this also shows that the
    // container follows the state.
    state.setPage(0, mixerPage);

    auto* page = contentOf(container.getMainPane());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getNumChildComponents(), 0);
    EXPECT_EQ(page, container.findPage(mixerPage));
    EXPECT_EQ(page->getBounds(), juce::Rectangle<int>(0, 29, 800, 600 - 29)) << "below the bar and its line";
}

TEST_F(PagesTest, MovingAPageBetweenPanesMovesTheSameObject)
{
    auto& container = open();
    state.setPage(0, graphPage);
    state.setPage(1, playPage);
    state.setSplitMode(splitVertically);

    auto* play = container.findPage(playPage);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(contentOf(container.getSplitPane()), play);

    // The split closes and the page of the second slot takes over the main pane. The play page is
    // moved, not made again, as the pointer and the count of 1 show.
    state.showOtherWindow();
    EXPECT_EQ(contentOf(container.getMainPane()), play);
    EXPECT_EQ(play->getParentComponent(), &container.getMainPane());
    EXPECT_EQ(container.getSplitPane().getParentComponent(), nullptr);
    EXPECT_EQ(made[playPage], 1);

    // The graph page has been out of sight since the split closed. Showing it again must bring
    // back the kept object.
    state.setPage(1, graphPage);
    state.setSplitMode(splitHorizontally);
    EXPECT_EQ(contentOf(container.getSplitPane()), container.findPage(graphPage));
    EXPECT_EQ(made[graphPage], 1);
}

TEST_F(PagesTest, APageHandedOutWithoutAParentIsToldFirst)
{
    auto& container = open();
    state.setPage(0, mixerPage);
    EXPECT_EQ(handedOut[mixerPage], 1);

    // Neither the state nor the container may report a page that already sits in a pane, so both
    // ways are tried and the count stays at 1.
    state.setPage(0, mixerPage);
    container.showPageIn(container.getMainPane(), mixerPage);
    EXPECT_EQ(handedOut[mixerPage], 1) << "already in a pane";

    // Showing the graph page takes the mixer page out of its pane. It has no parent when it is
    // asked for again, which makes the second report due.
    state.setPage(0, graphPage);
    state.setPage(0, mixerPage);
    EXPECT_EQ(handedOut[mixerPage], 2) << "back from out of sight";
}

TEST_F(PagesTest, ClickingAPageButtonShowsItAndPointsThePropertiesAtItEveryTime)
{
    auto& container = open();
    auto& bar = container.getMainPane().getBar();

    click(bar.getPageButton(timelinePage));
    EXPECT_EQ(state.getPage(0), timelinePage);
    EXPECT_EQ(contentOf(container.getMainPane()), container.findPage(timelinePage));
    EXPECT_EQ(chosen[timelinePage], 1);

    const auto boundsBefore = container.findPage(timelinePage)->getBounds();
    // The state does not change on this click, so the report has to come from the click itself and
    // not from a change of page.
    click(bar.getPageButton(timelinePage));
    EXPECT_EQ(chosen[timelinePage], 2) << "the page already shown is chosen again";
    EXPECT_EQ(container.findPage(timelinePage)->getBounds(), boundsBefore);
}

TEST_F(PagesTest, EachSplitButtonSelectsTheModeOfItsId)
{
    struct Case
    {
        int mode;
        // One pixel stays free between the panes for the divider. With a 60 pixel split in 600,
        // the split pane starts at 540 and the main pane is 539 high; across 800 the numbers are
        // 740 and 739.
        juce::Rectangle<int> splitPane, mainPane;
    };
    // The split pane sits at the bottom or on the right, 60 pixels with nothing stored.
    const Case cases[] = {{splitHorizontally, {0, 540, 800, 60}, {0, 0, 800, 539}},
                          {splitVertically, {740, 0, 60, 600}, {0, 0, 739, 600}}};

    for (const auto& c : cases)
    {
        auto& container = open();
        auto& button = container.getMainPane().getBar().getSplitButton(c.mode);
        EXPECT_EQ(button.getButtonId(), c.mode);

        click(button);
        EXPECT_EQ(state.getSplitMode(), c.mode);
        EXPECT_EQ(container.getSplitPane().getBounds(), c.splitPane) << c.mode;
        EXPECT_EQ(container.getMainPane().getBounds(), c.mainPane) << c.mode;
        // The split pane has a bar of its own, which must show the same mode as the one that was
        // clicked.
        EXPECT_EQ(container.getSplitPane().getBar().getSplitButton(c.mode).isSelected(), true);

        // The state outlives the container, so the split is closed here and the next case starts
        // from one window.
        state.setSplitMode(oneWindow);
        EXPECT_EQ(container.getSplitPane().getParentComponent(), nullptr);
        EXPECT_EQ(container.getMainPane().getBounds(), container.getLocalBounds());
    }
}

TEST_F(PagesTest, StoredSplitSizesAreRaisedToTheMinimumAndHalvedWhenTheyDoNotFit)
{
    struct Case
    {
        const char* stored; // nullptr: none stored
        int height;
    };
    // Missing, negative, unreadable and small values all give the minimum of 60, and 200 is used
    // as it is. 600 does not fit in a height of 600, so the pane gets half the window, 300.
    // 1000000000 gives 300 too: it is the window that is halved, not the stored number.
    const Case cases[] = {{nullptr, 60}, {"-5", 60},   {"x", 60},          {"30", 60},
                          {"200", 200},  {"600", 300}, {"1000000000", 300}};

    for (const auto& c : cases)
    {
        auto& group = layout.getGroup("pages");
        group.createGroup("horzSplitHeight"); // drops what the last case wrote
        if (c.stored != nullptr)
            group.setText("horzSplitHeight", c.stored);

        auto& container = open();
        state.setSplitMode(splitHorizontally);
        EXPECT_EQ(container.getSplitPane().getHeight(), c.height) << (c.stored ? c.stored : "none");

        state.setSplitMode(oneWindow);
        // The container writes its sizes back as it goes. Doing that here keeps it from
        // overwriting the text the next case stores.
        pages.reset();
    }
}

TEST_F(PagesTest, DraggingASplitDividerKeepsTheSplitPaneSixtyPixelsFromEitherEdge)
{
    struct Case
    {
        int mode;
        // The travel of the mouse from the press. Up or left is negative and makes the split pane
        // larger: 200 with -50 gives 250. The limits are 60 at one end and 600 - 60 = 540 or 800 -
        // 60 = 740 at the other.
        juce::Point<int> travel;
        int size;
    };
    // 800 × 600, the split pane at 200 from the bottom or the right.
    const Case cases[] = {{splitHorizontally, {0, -50}, 250}, {splitHorizontally, {0, -1000}, 540},
                          {splitHorizontally, {0, 1000}, 60}, {splitVertically, {-100, 0}, 300},
                          {splitVertically, {-1000, 0}, 740}, {splitVertically, {1000, 0}, 60}};

    for (const auto& c : cases)
    {
        // Both sizes are stored again for each case, because the container of the case before
        // wrote back its dragged size.
        layout.getGroup("pages").setInt("horzSplitHeight", 200);
        layout.getGroup("pages").setInt("vertSplitWidth", 200);
        auto& container = open();
        state.setSplitMode(c.mode);
        const bool horizontal = c.mode == splitHorizontally;
        auto& bar = horizontal ? container.getHorizontalBar() : container.getVerticalBar();
        ASSERT_EQ(bar.getParentComponent(), &container);

        // The drag stops half way first. The size must follow the total travel: adding both moves
        // up would turn 200 into 275 rather than 250 in the first case.
        barDrag::drag(bar, {c.travel / 2, c.travel});
        auto split = container.getSplitPane().getBounds();
        EXPECT_EQ(horizontal ? split.getHeight() : split.getWidth(), c.size)
            << c.mode << " " << c.travel.toString();
        // The outer edge stays on the window's edge, so it is the divider that moved and not the
        // whole pane.
        EXPECT_EQ(horizontal ? split.getBottom() : split.getRight(), horizontal ? 600 : 800);
        pages.reset();
    }
}

TEST_F(PagesTest, TheSplitSizesAreWrittenBackWhenTheContainerGoes)
{
    layout.getGroup("pages").setInt("vertSplitWidth", 250);
    open();
    state.setSplitMode(splitVertically);
    EXPECT_EQ(pages->getSplitPane().getWidth(), 250);
    pages.reset();

    // The 250 was stored by the test itself. The 60 below was stored by nobody, and a missing
    // entry would read as 0, so that value proves the write.
    EXPECT_EQ(layout.getGroup("pages").getInt("vertSplitWidth", 0), 250);
    EXPECT_EQ(layout.getGroup("pages").getInt("horzSplitHeight", 0), 60);
}

TEST_F(PagesTest, EscapeClosesAnOpenSplitFromEitherPaneAndIsLeftAloneWithout)
{
    struct Case
    {
        // The slot of the pane that gets the key. Escape closes that pane, so the page left is the
        // one from the other slot.
        int slot;
        int pageLeft;
    };
    const juce::KeyPress escape(juce::KeyPress::escapeKey);

    for (const auto& c : {Case{0, playPage}, Case{1, graphPage}})
    {
        auto& container = open();
        state.setPage(0, graphPage);
        state.setPage(1, playPage);
        state.setSplitMode(splitVertically);
        auto& pane = c.slot == 0 ? container.getMainPane() : container.getSplitPane();

        EXPECT_TRUE(pane.keyPressed(escape));
        EXPECT_EQ(state.getSplitMode(), oneWindow);
        EXPECT_EQ(state.getPage(0), c.pageLeft) << "the other pane's page stays";

        // A false return means the key was not used, so a parent may still act on Escape when
        // there is no split to close.
        EXPECT_FALSE(container.getMainPane().keyPressed(escape))
            << "no split: the key goes on to the parents";
    }
}

TEST_F(PagesTest, ThePageKeysChoosePagesAndSplitsFromThePaneWithTheFocus)
{
    auto& container = open();
    auto& main = container.getMainPane();

    EXPECT_TRUE(main.keyPressed(keyOf("windows--show-timeline")));
    EXPECT_EQ(state.getPage(0), timelinePage);

    // The main pane has the focus but the page goes to the other slot, and since no split is open,
    // one has to be opened for it.
    EXPECT_TRUE(main.keyPressed(keyOf("windows--show-play-in-split")));
    EXPECT_EQ(state.getSplitMode(), splitHorizontally) << "a split opens first";
    EXPECT_EQ(state.getPage(1), playPage);
    EXPECT_EQ(contentOf(container.getSplitPane()), container.findPage(playPage));

    EXPECT_TRUE(container.getSplitPane().keyPressed(keyOf("windows--split-vertically")));
    EXPECT_EQ(state.getSplitMode(), splitVertically);

    // With no open module there is no context page to show. The key still counts as used, so it
    // does not travel on to the parents.
    EXPECT_TRUE(main.keyPressed(keyOf("windows--show-context")));
    EXPECT_EQ(state.getPage(0), timelinePage) << "no open module: consumed, nothing shown";

    // This command keeps the pane it is pressed in, the opposite of Escape, which closes it.
    // Pressed in the split pane, it leaves the play page in slot 0.
    EXPECT_TRUE(container.getSplitPane().keyPressed(keyOf("windows--show-one-window")));
    EXPECT_EQ(state.getSplitMode(), oneWindow);
    EXPECT_EQ(state.getPage(0), playPage) << "the split pane's page is kept alone";

    EXPECT_FALSE(main.keyPressed(keyOf("windows--show-one-window"))) << "no split";
    EXPECT_FALSE(main.keyPressed(keyOf("windows--show-other-window"))) << "no split";
    EXPECT_FALSE(main.keyPressed(juce::KeyPress('q')));
}

TEST_F(PagesTest, TheCloseButtonClosesItsOwnPane)
{
    for (int slot : {0, 1})
    {
        auto& container = open();
        // The state is shared by both passes, and the first one ends with a changed page and a
        // closed split, so all three values are set again.
        state.setPage(0, graphPage);
        state.setPage(1, mixerPage);
        state.setSplitMode(splitHorizontally);
        auto& bar = (slot == 0 ? container.getMainPane() : container.getSplitPane()).getBar();
        ASSERT_TRUE(bar.getCloseButton().isVisible());

        bar.getCloseButton().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_EQ(state.getSplitMode(), oneWindow);
        // Closing the main pane moves the mixer page from slot 1 into slot 0. Closing the split
        // pane leaves the graph page where it was.
        EXPECT_EQ(state.getPage(0), slot == 0 ? mixerPage : graphPage);
        EXPECT_FALSE(container.getMainPane().getBar().getCloseButton().isVisible()) << "one window: no close";
    }
}

TEST_F(PagesTest, TheContextButtonShowsTheOpenModuleAndFollowsARename)
{
    auto& container = open();
    auto& bar = container.getMainPane().getBar();
    auto& context = bar.getPageButton(contextPage);
    EXPECT_FALSE(context.isVisible()) << "no open module";

    auto* sequencer = patch->createOperator(7, 7, testsupport::monoSequencerType, 0, -1, 0, 0, nullptr);
    ASSERT_NE(sequencer, nullptr);
    // The name is set before the module is opened, so the button has to pick it up on opening
    // rather than from a rename.
    sequencer->getNameAttribute()->setValue("Bass");
    inspect(sequencer);
    ASSERT_EQ(openModule.getModule(), sequencer);

    EXPECT_TRUE(context.isVisible());
    EXPECT_EQ(context.getLabel(), "Bass");
    EXPECT_TRUE(context.getTooltip().startsWith("Show the Bass window"));
    const int narrow = context.getWidth();

    sequencer->getNameAttribute()->setValue("A much longer bass line");
    // A rename may reach the button later through the message loop, so it is waited for. Opening
    // the module, above, is expected to show at once.
    EXPECT_TRUE(loop.runUntil([&] { return context.getLabel() == "A much longer bass line"; }, 2000));
    // The button is laid out again for its new text; a label changed alone would keep the narrow
    // width.
    EXPECT_GT(context.getWidth(), narrow);
    EXPECT_TRUE(context.getTooltip().startsWith("Show the A much longer bass line window"));

    EXPECT_TRUE(container.getMainPane().keyPressed(keyOf("windows--show-context")));
    EXPECT_EQ(state.getPage(0), contextPage);

    // Removing the module from the patch also ends its being open, which hides the button again.
    remove(sequencer);
    EXPECT_FALSE(context.isVisible());
}

TEST_F(PagesTest, ThePageBarReadsLeftToRightWithTheSplitButtonsAtTheRightEdge)
{
    auto& container = open();
    state.setSplitMode(splitVertically);
    auto& bar = container.getMainPane().getBar();
    // The open split leaves the main pane less than 800 wide, so the bar is widened by hand to
    // give the right edge a known place.
    bar.setSize(800, PanelBar::height);

    int x = 0;
    // The sixth page button is left out because it belongs to the open module, and there is none
    // here. As x starts at 0, the first button must also keep some distance from the left edge.
    for (int id = 1; id <= 5; ++id)
    {
        auto& b = bar.getPageButton(id);
        EXPECT_GT(b.getX(), x) << id;
        EXPECT_EQ(b.getWidth(), b.getWantedWidth()) << id;
        EXPECT_EQ(b.getHeight(), 24);
        x = b.getX();
    }

    EXPECT_LT(bar.getSplitButton(oneWindow).getX(), bar.getSplitButton(splitHorizontally).getX());
    EXPECT_LT(bar.getSplitButton(splitHorizontally).getX(), bar.getSplitButton(splitVertically).getX());
    EXPECT_LT(bar.getSplitButton(splitVertically).getX(), bar.getCloseButton().getX());
    EXPECT_EQ(bar.getCloseButton().getRight(), 800 - 4);
    EXPECT_TRUE(bar.getPageButton(graphPage).isSelected());
    EXPECT_TRUE(bar.getSplitButton(splitVertically).isSelected());
}

// Uses a bar on its own over a real core, without a pages container, so the swatch can come only
// from the open module the bar was given.
TEST(PageBarOverTheCore, AnOpenStepSequencersColourIsTheContextButtonsSwatchAndFollowsARecolour)
{
    testsupport::ignoreXErrors();
    editorrig::EditorRig rig;
    auto& core = rig.getCore();
    auto& editorState = core.getEditorState();
    auto& patch = core.getDocumentParts().getPatch();
    constexpr int id = 9101;
    auto* sequencer = dynamic_cast<StepSequencerOperator*>(
        patch.createOperator(id, id, MonoStepSequencerOperator::typeId, 0, -1, 0, 0, nullptr));
    ASSERT_NE(sequencer, nullptr);

    // Declared after the rig, so it is destroyed before the state, the open module and the
    // shortcuts it refers to.
    PanelBar bar(0, editorState.getUiState(), editorState.getOpenModule(), rig.editor().getShortcuts());
    bar.setSize(800, PanelBar::height);
    auto& context = bar.getPageButton(contextPage);

    // Selecting the module is what opens it; the assertion below confirms that before the swatch
    // is read.
    editorState.getOperatorSelection().setSelection({id});
    ASSERT_EQ(editorState.getOpenModule().getModule(), sequencer);
    EXPECT_TRUE(context.hasSwatch());
    EXPECT_EQ(context.getSwatch(), sequencer->colour().getColour());
    EXPECT_EQ(context.getWidth(), context.getWantedWidth());

    sequencer->colour().setColour(juce::Colour(0xffe91e63));
    // The new colour may arrive with a later message, so the test waits for it instead of reading
    // the swatch at once.
    EXPECT_TRUE(rig.runUntil([&] { return context.getSwatch() == juce::Colour(0xffe91e63); }, 2000));
}

TEST_F(PagesTest, ThePageLeftAloneWhenASplitClosesTakesTheKeyboardFocus)
{
    // Keyboard focus needs a real window, so the test is skipped where none can be opened.
    if (!testsupport::haveDisplay())
        GTEST_SKIP() << "no X display";

    PageMakers makers;
    // These pages accept the keyboard focus, unlike the plain components of makersFor(). The other
    // two callbacks of each maker are left unset.
    for (int id : {graphPage, playPage})
        makers[id].make = []
        {
            auto page = std::make_unique<juce::Component>();
            page->setWantsKeyboardFocus(true);
            return page;
        };
    auto& container = open(std::move(makers));
    container.addToDesktop(0);
    container.setVisible(true);

    state.setPage(1, playPage);
    state.setSplitMode(splitHorizontally);
    // The focus starts in the pane about to close, so the play page cannot have it by chance at
    // the end.
    container.findPage(graphPage)->grabKeyboardFocus();

    // Escape in the main pane closes it, and the play page moves over from the split pane. The
    // focus may follow later, hence the wait.
    container.getMainPane().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(loop.runUntil([&] { return container.findPage(playPage)->hasKeyboardFocus(false); }, 2000));
    container.removeFromDesktop();
}
