/*
 * Drives a TiledList through key presses and hand-made mouse events, then reads back its
 * selection, current index, scroll position and the calls its model and listener received. The
 * model supplies the items and has to broadcast after its count changes, so that the list
 * recalculates its rows and drops what no longer exists. Selection and current index are separate:
 * a tile can stay selected while no tile is current, shown as -1. Mouse events go to the component
 * inside the viewport, whose coordinates are those of the tile bounds.
 */
#include "GuiFixture.h"

#include "foundation/settings/Shortcuts.h"
#include "widgets/lists/TiledList.h"

#include <set>
#include <vector>

namespace
{
struct Items : TiledList::Model
{
    int count = 10;
    juce::var description{"tiles"};
    // Counts how often the list tries to start a drag, which is how the tests tell whether the
    // threshold was passed.
    int descriptionRequests = 0;
    // Indices in the order they were painted, including repeats.
    std::vector<int> painted;

    int getNumItems() override { return count; }
    void paintTile(juce::Graphics& g, int index, bool selected, const juce::Rectangle<int>& area) override
    {
        painted.push_back(index);
        // The colour depends on the selection alone, so one pixel of a snapshot tells whether a
        // tile was painted as selected.
        g.setColour(selected ? juce::Colours::orange : juce::Colours::darkgrey);
        g.fillRect(area.reduced(1));
    }
    juce::var getDragSourceDescription(const std::set<int>&) override
    {
        ++descriptionRequests;
        return description;
    }
};

struct Events : TiledList::Listener
{
    std::vector<int> clicked, doubleClicked;
    int selectionChanges = 0, returns = 0, deletes = 0;

    void tileClicked(TiledList&, int index, const juce::MouseEvent&) override { clicked.push_back(index); }
    void tileDoubleClicked(TiledList&, int index, const juce::MouseEvent&) override
    {
        doubleClicked.push_back(index);
    }
    void returnKeyPressed(TiledList&, const juce::KeyPress&) override { ++returns; }
    void deleteKeyPressed(TiledList&, const juce::KeyPress&) override { ++deletes; }
    void selectionChanged(TiledList&) override { ++selectionChanges; }
};

const auto shift = juce::ModifierKeys::shiftModifier;
const auto ctrl = juce::ModifierKeys::ctrlModifier;
const auto left = juce::ModifierKeys::leftButtonModifier;

/** Ten items in a list 450 wide and 300 high: four columns of 112 and three rows of 30. */
struct TiledListFixture : GuiFixture
{
    // The list works with the items and the shortcuts, so both are declared before it and outlive
    // it.
    Items items;
    keyboard::Shortcuts shortcuts;
    std::unique_ptr<TiledList> list;
    Events events;

    void SetUp() override
    {
        // The commands are registered before the list is built, bound to the same keys that the
        // tests press.
        const auto group = shortcuts.addGroup("Edit");
        shortcuts.addCommand("edit--delete", "Delete", {juce::KeyPress(juce::KeyPress::deleteKey)}, group,
                             keyboard::Shortcuts::freeKeys);
        shortcuts.addCommand("edit--select-all", "Select all", {juce::KeyPress('a', ctrl, 0)}, group,
                             keyboard::Shortcuts::freeKeys);

        list = std::make_unique<TiledList>(items, shortcuts);
        list->setSize(450, 300);
        list->addListener(&events);
    }

    // events is declared after list and so is destroyed before it; removing it here keeps the list
    // from holding a pointer to a dead listener.
    void TearDown() override { list->removeListener(&events); }

    bool press(int keyCode, juce::ModifierKeys mods = {})
    {
        return list->keyPressed(juce::KeyPress(keyCode, mods, 0));
    }

    std::set<int> selection() const { return list->getSelection(); }

    juce::Component& content() { return *list->getViewport().getViewedComponent(); }

    // Sends one event straight to the content. The handler is a pointer to a virtual method of
    // juce::Component, so the call reaches the override of the actual content component. Leaving
    // out downAt means the press was at the same place; a drag or a release after a drag has to
    // pass the point of its press.
    void mouse(void (juce::Component::*handler)(const juce::MouseEvent&), juce::Point<int> at,
               juce::ModifierKeys mods = left, juce::Point<int> downAt = {-1, -1})
    {
        const auto now = juce::Time::getCurrentTime();
        const auto down = downAt.x < 0 ? at : downAt;
        // The number of clicks is fixed at 1 and the dragged flag at false, so a drag can be
        // recognised here just by the distance between the two positions.
        const juce::MouseEvent e(
            juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &content(), &content(), now, down.toFloat(), now, 1, false);
        (content().*handler)(e);
    }

    juce::Point<int> centreOf(int index) const { return list->getTileBounds(index).getCentre(); }

    // Sends both halves, because a press on a tile that is already selected settles the selection
    // at the release.
    void click(int index, juce::ModifierKeys mods = left)
    {
        mouse(&juce::Component::mouseDown, centreOf(index), mods);
        mouse(&juce::Component::mouseUp, centreOf(index), mods);
    }
};
} // namespace

TEST_F(TiledListFixture, TilesWidenToShareTheWidthInAsManyColumnsAsFit)
{
    EXPECT_EQ(list->getNumColumns(), 4);
    // 450 / 4 is rounded down to 112, which leaves the two pixels from 448 on without a tile.
    EXPECT_EQ(list->getTileWidth(), 112);
    EXPECT_EQ(list->getNumRows(), 3);
    EXPECT_EQ(list->getTileBounds(5), juce::Rectangle<int>(112, 30, 112, 30));
    EXPECT_EQ(list->getRowOf(9), 2);
    EXPECT_EQ(list->getColumnOf(9), 1);
    EXPECT_EQ(list->getIndexOf(2, 1), 9);

    // The number of items stands for "no tile", so a result must be checked against it before it
    // is used as an index.
    EXPECT_EQ(list->getIndexAt(448, 0), 10); // right of the last column: no tile
    EXPECT_EQ(list->getIndexAt(447, 0), 3);
    // x = 300 is column 2 and y = 70 is row 2, which would be index 10, one past the last item.
    EXPECT_EQ(list->getIndexAt(300, 70), 10); // the last row right of its last item
    EXPECT_EQ(list->getIndexAt(0, 90), 10);
}

TEST_F(TiledListFixture, AListOfNoWidthHasOneColumnOfNoWidthAndNoTileAnywhere)
{
    list->setSize(0, 300);
    EXPECT_EQ(list->getNumColumns(), 1);
    EXPECT_EQ(list->getTileWidth(), 0);
    EXPECT_EQ(list->getIndexAt(0, 0), 10);
}

TEST_F(TiledListFixture, ArrowsFromNoCurrentTileStartAtEitherEnd)
{
    struct Case
    {
        int key;
        int selected;
    };
    const Case cases[] = {
        {juce::KeyPress::rightKey, 0}, {juce::KeyPress::leftKey, 9}, {juce::KeyPress::downKey, 0},
        {juce::KeyPress::upKey, 9},    {juce::KeyPress::homeKey, 0}, {juce::KeyPress::endKey, 9},
    };

    for (const auto& c : cases)
    {
        // Clears the current index along with the selection; otherwise the next key would move on
        // from the tile of the previous case.
        list->deselectAll(false);
        EXPECT_TRUE(press(c.key));
        EXPECT_EQ(selection(), std::set<int>{c.selected}) << "key " << c.key;
        EXPECT_EQ(list->getCurrentIndex(), c.selected);
    }
}

TEST_F(TiledListFixture, UpAndDownMoveByARowWithinTheItems)
{
    struct Case
    {
        int from, key, to;
    };
    // A row is four items, so down from 7 aims at 11 and ends at 9, and up from 1 aims at -3 and
    // ends at 0. Page down from 1 aims at 41.
    const Case cases[] = {
        {7, juce::KeyPress::downKey, 9}, // row 2 holds only 8 and 9: clamped
        {7, juce::KeyPress::upKey, 3},    {1, juce::KeyPress::upKey, 0},
        {0, juce::KeyPress::leftKey, 0},  {9, juce::KeyPress::rightKey, 9},
        {5, juce::KeyPress::rightKey, 6}, {1, juce::KeyPress::pageDownKey, 9}, // ten rows a page
    };

    for (const auto& c : cases)
    {
        list->deselectAll(false);
        list->addToSelection(c.from, false);
        press(c.key);
        EXPECT_EQ(list->getCurrentIndex(), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(selection(), std::set<int>{c.to});
    }
}

TEST_F(TiledListFixture, PageDownInAViewLowerThanATileKeepsTheCurrentTileOrTakesTheLast)
{
    // A height of 20 holds no whole row of 30, so a page is zero rows: with a current tile the key
    // moves nowhere, and without one it goes to the last.
    list->setSize(450, 20);
    press(juce::KeyPress::pageDownKey);
    EXPECT_EQ(list->getCurrentIndex(), 9);

    list->deselectAll(false);
    list->addToSelection(4, false);
    press(juce::KeyPress::pageDownKey);
    EXPECT_EQ(list->getCurrentIndex(), 4);
}

TEST_F(TiledListFixture, WalkingScrollsTheCurrentRowIntoView)
{
    items.count = 100;
    // The list must have taken up the new count before the next line reads its rows.
    items.broadcast();
    // Not an exact number, since a scroll bar may take width from the tiles. More than ten rows
    // are needed for the view to scroll at all.
    ASSERT_GT(list->getNumRows(), 10);

    press(juce::KeyPress::endKey);
    EXPECT_EQ(list->getCurrentIndex(), 99);
    // Scrolled just far enough for the bottom of the last row to meet the bottom of the view.
    EXPECT_EQ(list->getViewport().getViewPositionY(), list->getNumRows() * 30 - 300);

    press(juce::KeyPress::homeKey);
    EXPECT_EQ(list->getViewport().getViewPositionY(), 0);
}

TEST_F(TiledListFixture, ShiftNavigationOnlyGrowsTheSelection)
{
    list->setMultipleSelectionEnabled(true);
    list->addToSelection(1, false);

    press(juce::KeyPress::rightKey, shift);
    press(juce::KeyPress::rightKey, shift);
    EXPECT_EQ(selection(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(list->getCurrentIndex(), 3);

    // Going back moves the current tile to 2 but does not take 3 out again.
    press(juce::KeyPress::leftKey, shift);
    EXPECT_EQ(selection(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(list->getCurrentIndex(), 2);

    // Without multiple selection Shift is ignored.
    list->setMultipleSelectionEnabled(false);
    // Starts from the current tile 2, and the single tile reached replaces all three selected
    // before.
    press(juce::KeyPress::rightKey, shift);
    EXPECT_EQ(selection(), std::set<int>{3});
}

TEST_F(TiledListFixture, ShiftClickAddsTheBlockOfRowsAndColumnsBetweenTheTiles)
{
    list->setMultipleSelectionEnabled(true);
    click(3);
    // Tile 3 is at row 0, column 3 and tile 9 at row 2, column 1, so the block is rows 0 to 2 by
    // columns 1 to 3. It would include 10 and 11 too, which do not exist.
    click(9, juce::ModifierKeys(left | shift));

    EXPECT_EQ(selection(), (std::set<int>{1, 2, 3, 5, 6, 7, 9}));
    EXPECT_EQ(list->getCurrentIndex(), 9);
    EXPECT_EQ(events.clicked, (std::vector<int>{3, 9}));
}

TEST_F(TiledListFixture, CtrlClickTogglesATileEvenWhenItIsSelected)
{
    list->setMultipleSelectionEnabled(true);
    click(2);
    click(5, juce::ModifierKeys(left | ctrl));
    EXPECT_EQ(selection(), (std::set<int>{2, 5}));

    click(5, juce::ModifierKeys(left | ctrl));
    EXPECT_EQ(selection(), std::set<int>{2});
    // The tile taken out was the current one, and the remaining tile 2 does not take its place.
    EXPECT_EQ(list->getCurrentIndex(), -1);
}

TEST_F(TiledListFixture, ClickingTheOnlySelectedTileAgainStillTellsOfTheSelection)
{
    click(4);
    // Taken after the first click, so that the comparison covers the second click alone.
    const auto changes = events.selectionChanges;

    click(4);
    EXPECT_EQ(selection(), std::set<int>{4});
    // Press and release together tell once, not once each.
    EXPECT_EQ(events.selectionChanges, changes + 1);
    EXPECT_EQ(events.clicked, (std::vector<int>{4, 4}));
}

TEST_F(TiledListFixture, ClickingTheBackgroundDeselectsAllAndWithNothingSelectedTellsNothing)
{
    click(4);
    const auto changes = events.selectionChanges;

    // This point lies in the last row, to the right of tile 9.
    mouse(&juce::Component::mouseDown, {300, 70});
    mouse(&juce::Component::mouseUp, {300, 70});
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(list->getCurrentIndex(), -1);
    EXPECT_EQ(events.selectionChanges, changes + 1);

    mouse(&juce::Component::mouseDown, {300, 70});
    mouse(&juce::Component::mouseUp, {300, 70});
    EXPECT_EQ(events.selectionChanges, changes + 1);
}

TEST_F(TiledListFixture, ARightClickOnASelectedTileKeepsTheSelection)
{
    list->setMultipleSelectionEnabled(true);
    click(1);
    click(2, juce::ModifierKeys(left | ctrl));

    // With the left button the same click would leave tile 2 alone in the selection.
    click(2, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(selection(), (std::set<int>{1, 2}));
}

TEST_F(TiledListFixture, DraggingASelectedTileBeyondFourPixelsStartsADragAndKeepsTheSelection)
{
    list->setMultipleSelectionEnabled(true);
    click(1);
    click(2, juce::ModifierKeys(left | ctrl));
    const auto start = centreOf(1);

    mouse(&juce::Component::mouseDown, start);
    // Exactly four pixels from the press is not enough; the drag begins at five.
    mouse(&juce::Component::mouseDrag, start + juce::Point<int>(4, 0), left, start);
    EXPECT_EQ(items.descriptionRequests, 0);

    mouse(&juce::Component::mouseDrag, start + juce::Point<int>(5, 0), left, start);
    mouse(&juce::Component::mouseDrag, start + juce::Point<int>(9, 0), left, start);
    EXPECT_EQ(items.descriptionRequests, 1); // once a drag has started, no more
    // Because a drag took place, this release does not reduce the selection to the pressed tile,
    // so the dragged group stays selected.
    mouse(&juce::Component::mouseUp, start + juce::Point<int>(9, 0), left, start);
    EXPECT_EQ(selection(), (std::set<int>{1, 2}));

    // Released without moving: that tile alone.
    click(1);
    EXPECT_EQ(selection(), std::set<int>{1});
}

TEST_F(TiledListFixture, AVoidOrEmptyDescriptionNeverStartsADrag)
{
    for (const auto& description : {juce::var(), juce::var(juce::String())})
    {
        items.description = description;
        // The items are shared by both rounds of the loop, so the count starts again for each
        // description.
        items.descriptionRequests = 0;
        list->setMultipleSelectionEnabled(true);
        list->deselectAll(false);
        click(1);
        click(2, juce::ModifierKeys(left | ctrl));
        const auto start = centreOf(1);

        mouse(&juce::Component::mouseDown, start);
        // Both moves are past the threshold. Without a usable description neither starts a drag,
        // so the list asks the model each time.
        mouse(&juce::Component::mouseDrag, start + juce::Point<int>(6, 0), left, start);
        mouse(&juce::Component::mouseDrag, start + juce::Point<int>(8, 0), left, start);
        EXPECT_EQ(items.descriptionRequests, 2); // asked again on every drag event
        mouse(&juce::Component::mouseUp, start + juce::Point<int>(8, 0), left, start);

        // No drag started, so the release selects the pressed tile alone.
        EXPECT_EQ(selection(), std::set<int>{1});
    }
}

TEST_F(TiledListFixture, DoubleClickSelectsAndReports)
{
    // No press comes before it, so the double click itself has to select the tile.
    mouse(&juce::Component::mouseDoubleClick, centreOf(6));
    EXPECT_EQ(selection(), std::set<int>{6});
    EXPECT_EQ(events.doubleClicked, std::vector<int>{6});
}

TEST_F(TiledListFixture, ReturnAndDeleteAreReportedEvenForAnEmptyListWhereSelectAllSelectsNothing)
{
    items.count = 0;
    // Makes the list take up the empty model before any key arrives.
    items.broadcast();

    EXPECT_TRUE(press(juce::KeyPress::returnKey));
    EXPECT_TRUE(press(juce::KeyPress::deleteKey));
    // Counts as handled although there is nothing to select, while the arrow key below is left for
    // others to handle.
    EXPECT_TRUE(press('a', ctrl));
    EXPECT_FALSE(press(juce::KeyPress::downKey));
    EXPECT_FALSE(press('x'));

    EXPECT_EQ(events.returns, 1);
    EXPECT_EQ(events.deletes, 1);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(list->getCurrentIndex(), -1);
}

TEST_F(TiledListFixture, SelectAllTakesEveryItemWithTheLastCurrent)
{
    list->setMultipleSelectionEnabled(true);
    EXPECT_TRUE(press('a', ctrl));
    EXPECT_EQ(list->getNumSelected(), 10);
    EXPECT_EQ(list->getSelected(0), 0);
    EXPECT_EQ(list->getSelected(9), 9);
    // Selecting everything makes the last item current, so an arrow key pressed next moves from
    // there.
    EXPECT_EQ(list->getCurrentIndex(), 9);
}

TEST_F(TiledListFixture, RemovedItemsLeaveTheSelectionAndTheCurrentIndex)
{
    list->setMultipleSelectionEnabled(true);
    // Added without telling; the last one, 8, becomes the current tile and is among those removed
    // below.
    for (const auto index : {2, 7, 8})
        list->addToSelection(index, false);
    const auto changes = events.selectionChanges;

    items.count = 6;
    items.broadcast();
    EXPECT_EQ(selection(), std::set<int>{2});
    EXPECT_EQ(list->getCurrentIndex(), -1);
    // Two selected tiles vanish, 7 and 8, but the listener is told once.
    EXPECT_EQ(events.selectionChanges, changes + 1);
    EXPECT_EQ(list->getNumRows(), 2);
}

TEST_F(TiledListFixture, SelectionCallsTellOnlyWhenAskedAndSomethingChanged)
{
    list->addToSelection(3, true);
    // Asked to tell, but the tile is already selected, so the count stays at 1.
    list->addToSelection(3, true);
    EXPECT_EQ(events.selectionChanges, 1);

    list->deselect(5, true);
    EXPECT_EQ(events.selectionChanges, 1);
    // The selection does change here, and the listener hears nothing because the flag is false.
    // The current index is reset all the same.
    list->deselect(3, false);
    EXPECT_EQ(events.selectionChanges, 1);
    EXPECT_EQ(list->getCurrentIndex(), -1);

    list->deselectAll(true); // already empty
    EXPECT_EQ(events.selectionChanges, 1);
}

TEST_F(TiledListFixture, OnlyTheTilesInViewArePainted)
{
    items.count = 10000;
    items.broadcast();
    list->addToSelection(5, false);
    // Drops anything painted so far, so that the list holds what the snapshot paints.
    items.painted.clear();

    const auto image = list->createComponentSnapshot(list->getLocalBounds());
    ASSERT_FALSE(items.painted.empty());
    EXPECT_EQ(items.painted.front(), 0);
    // The view of 300 shows ten rows of 30; the bound allows one more, far below the 10000 items.
    EXPECT_LT(items.painted.back(), 11 * list->getNumColumns());
    EXPECT_TRUE(std::is_sorted(items.painted.begin(), items.painted.end()));

    // The view is not scrolled, so a point in the content is the same point in the snapshot of the
    // list.
    const auto five = list->getTileBounds(5).getCentre();
    EXPECT_EQ(image.getPixelAt(five.x, five.y), juce::Colours::orange);
}
