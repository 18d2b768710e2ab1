/*
 * Drives the bar of scene headers above the grid with made-up mouse and key events and checks
 * layout, selection, reordering, resizing, launching, deleting and mapping. Scenes 1 to 3 start at
 * 100 pixels each, so their headers end at x = 101, 201 and 301, and the press positions in the
 * tests follow from these edges. Results are read from the grid's selection, from the model's row
 * sizes and from the lines the listener logs; a test takes those lines beforehand to drop what its
 * setup logged. A cell with column -1 means the scene itself.
 */
#include "LaunchGridRig.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

using BarCells = std::set<pattern::CellId>;

class SceneBarTest : public LaunchGridTest
{
protected:
    void press(juce::Point<int> at, juce::ModifierKeys mods = leftButton) { bar().mouseDown(mouse(bar(), at, mods)); }
    // The start point goes along as the press position and the event is marked as dragged, so a
    // drag can be told from a click. Call press first, as a drag continues what the press began.
    void dragTo(juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = leftButton)
    {
        bar().mouseDrag(mouse(bar(), to, mods, from, true));
    }
    // Give the start point to end a drag; without it the release counts as the end of a plain
    // click.
    void release(juce::Point<int> at, juce::ModifierKeys mods = leftButton, std::optional<juce::Point<int>> from = {})
    {
        bar().mouseUp(mouse(bar(), at, mods, from, from.has_value()));
    }
};

TEST_F(SceneBarTest, HeadersLineUpWithTheScenesAndShowTheirButtonsOnlyWhenWideEnough)
{
    EXPECT_EQ(bar().getHeight(), 26);
    auto& headers = bar().getHeaders();
    ASSERT_EQ(headers.size(), 3u);
    // The first header is a pixel wider than its scene, which shifts the later ones: the second
    // starts at 101.
    EXPECT_EQ(headers[0]->getBounds(), juce::Rectangle<int>(0, 0, 101, 26));
    EXPECT_EQ(headers[1]->getBounds(), juce::Rectangle<int>(101, 0, 100, 26));
    // The last scene ends at 301 and the button follows 3 pixels further on.
    EXPECT_EQ(bar().getAddButton().getBounds(), juce::Rectangle<int>(304, 2, 22, 22));
    EXPECT_TRUE(headers[1]->hasDeleteButton());
    // Two pixels remain to the right of the button: 100 - 20 - 2 = 78.
    EXPECT_EQ(headers[1]->getDeleteButton().getBounds(), juce::Rectangle<int>(78, 5, 20, 20));

    for (auto [size, expected] : {std::pair{32, false}, std::pair{33, true}})
    {
        model.getRow(2)->setSize(size);
        model.broadcast();
        EXPECT_EQ(bar().getHeaders()[1]->hasDeleteButton(), expected) << size;
    }
}

TEST_F(SceneBarTest, AHeaderDrawsItsNameOnlyFromFiftyThreePixels)
{
    const auto nameShown = [this](int size)
    {
        model.getRow(2)->setSize(size);
        model.broadcast();
        auto& header = *bar().getHeaders()[1];
        // The header is judged by its pixels: the name counts as shown as soon as one bright pixel
        // lies in its area.
        auto image = header.createComponentSnapshot(header.getLocalBounds(), false);
        auto shown = 0;
        // The name's area, clear of the play icon and of the delete button.
        for (int x = 22; x < std::max(22, header.getWidth() - 22); ++x)
            for (int y = 8; y < 20; ++y)
                shown += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
        return shown > 0;
    };

    // Narrow upright letters leave bright strokes even in a very small area. At width 53 the
    // columns 22 to 30 are searched and at 52 still 22 to 30 less one, so the missing name is not
    // due to an empty search.
    model.getRow(2)->setName("llll");
    EXPECT_FALSE(nameShown(52));
    EXPECT_TRUE(nameShown(53));
}

TEST_F(SceneBarTest, ScenesDroppedAsABlockLandInTheGap)
{
    // With a fourth scene the headers end at 101, 201, 301 and 401, so a release at 380 is over
    // scene 4, at 10 over scene 1 and at 160 over scene 2, which belongs to the dragged block.
    model.addScene(4, "Outro", juce::Colour(0xff808080));
    model.broadcast();

    struct Case
    {
        int releaseX;
        std::vector<std::string> expected;
    };

    const Case cases[] = {
        {380, {"reordered 1 4 2 3"}}, // after D
        {10, {"reordered 2 3 1 4"}},  // before A
        {160, {}},                    // its own place
    };

    for (const auto& c : cases)
    {
        grid->setSelectedCells({{2, -1}, {3, -1}});
        listener.take();
        press({150, 20});
        // Pressing a scene that is already selected must keep the others selected, or the drag
        // would move a single scene instead of the block.
        EXPECT_EQ(grid->getSelectedCells().size(), 2u);
        dragTo({150, 20}, {c.releaseX, 20});
        ASSERT_NE(pattern::currentReticle(bar()), nullptr);
        release({c.releaseX, 20}, leftButton, juce::Point<int>(150, 20));
        EXPECT_EQ(pattern::currentReticle(bar()), nullptr);
        EXPECT_EQ(listener.take(), c.expected) << c.releaseX;
    }
}

TEST_F(SceneBarTest, SplittersResizeTheSelectedScenesWithinLimitsOrEveryOneWithShift)
{
    press({101, 20}); // within 2 pixels of scene 1's right edge
    EXPECT_EQ(grid->getSelectedCells(), (BarCells{{1, -1}}));

    // Starting from 100, a drag of 30 gives 130, one of -200 stops at the lower limit of 20, and
    // one of 1000 stops at the upper limit of 800.
    for (auto [dx, expected] : {std::pair{30, 130}, std::pair{-200, 20}, std::pair{1000, 800}})
    {
        dragTo({101, 20}, {101 + dx, 20});
        EXPECT_EQ(model.getRow(1)->getSize(), expected) << dx;
    }

    release({901, 20}, leftButton, juce::Point<int>(101, 20));
    EXPECT_EQ(model.getRow(2)->getSize(), 100);
    // The second header starts at the new size of scene 1 plus the extra pixel of the first
    // header: 800 + 1.
    EXPECT_EQ(bar().getHeaders()[1]->getX(), 801); // laid out again

    const auto edge = bar().gapPosition(1);
    // The press is 2 pixels beside the edge and still takes hold of it. The drag is measured from
    // the press, not the edge: from +2 to -8 is -10, which shift applies to each scene, so 800
    // becomes 790 and 100 becomes 90.
    press({edge + 2, 20}, shiftLeft);
    dragTo({edge + 2, 20}, {edge - 8, 20}, shiftLeft);
    EXPECT_EQ(model.getRow(1)->getSize(), 790);
    EXPECT_EQ(model.getRow(2)->getSize(), 90);
    EXPECT_EQ(model.getRow(3)->getSize(), 90);
    release({edge - 8, 20}, shiftLeft, juce::Point<int>(edge + 2, 20));
}

TEST_F(SceneBarTest, ThePlayIconLaunchesTheSceneButARightPressOnlyAsksForTheMenu)
{
    listener.take();
    // Header 2 starts at 101, so x = 108 is 7 pixels into it, on the play icon. The right press at
    // 208 hits the same spot of header 3, yet logs no launch.
    press({108, 10});
    release({108, 10});
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"pressed 2 -1", "released 2 -1"}));

    press({208, 10}, rightButton);
    release({208, 10}, rightButton);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"menu 3 -1"}));
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(3, -1));
}

TEST_F(SceneBarTest, TheDeleteButtonDeletesOnlyWhenReleasedOverIt)
{
    grid->setSelectedCells({{1, -1}, {3, -1}});
    listener.take();
    auto& button = bar().getHeaders()[1]->getDeleteButton();

    button.mouseDown(mouse(button, {10, 10}, leftButton));
    // The button is 20 by 20 pixels, so (80, 40) is outside it and the release cancels the
    // deletion.
    button.mouseUp(mouse(button, {80, 40}, leftButton));
    // Runs the message loop for 50 ms with a condition that never holds, so that a deletion
    // reported late would still be caught.
    loop.runUntil([] { return false; }, 50);
    EXPECT_TRUE(listener.take().empty());
    EXPECT_EQ(grid->getSelectedCells().size(), 2u);

    button.mouseDown(mouse(button, {10, 10}, leftButton));
    button.mouseUp(mouse(button, {10, 10}, leftButton));
    // The deletion is reported through the message loop rather than inside mouseUp, so the test
    // has to wait for it.
    EXPECT_TRUE(loop.runUntil([this] { return !listener.lines.empty(); }, 2000));
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"delete"}));
    // The button acts on its own scene: the earlier selection of 1 and 3 is replaced by scene 2.
    EXPECT_EQ(grid->getSelectedCells(), (BarCells{{2, -1}}));
}

TEST_F(SceneBarTest, SelectAllTakesExactlyTheScenes)
{
    grid->setSelectedCells({{1, 11}});
    const auto before = listener.selections;
    EXPECT_TRUE(bar().keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(grid->getSelectedCells(), (BarCells{{1, -1}, {2, -1}, {3, -1}}));
    EXPECT_EQ(listener.selections, before + 1);
    EXPECT_TRUE(bar().keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)));
    // A second select-all changes nothing, so it is still handled but sends no further selection
    // notice.
    EXPECT_EQ(listener.selections, before + 1);
}

TEST_F(SceneBarTest, InMappingModeAPressMakesTheSceneTheTarget)
{
    mappings.mapper->setMappingMode(true);
    press({150, 20});
    release({150, 20});
    EXPECT_TRUE(mappings.local->getTarget() == controller::makeSceneTag(2));
    EXPECT_EQ(grid->getSelectedCells(), (BarCells{{2, -1}}));
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(2, -1));

    // The headers end at 301, so this press hits no scene and must leave the mapping target as it
    // was.
    press({600, 20});
    EXPECT_TRUE(mappings.local->getTarget() == controller::makeSceneTag(2));
    mappings.mapper->setMappingMode(false);
}

TEST_F(SceneBarTest, ScrollingTheGridMovesEveryHeader)
{
    // Widens the content well beyond its usual 301 pixels, so that there is something to scroll.
    // Moved by 40, the second header goes from 101 to 61.
    model.getRow(3)->setSize(800);
    model.broadcast();
    grid->getImpl().viewport->setViewPosition(40, 0);
    EXPECT_EQ(bar().getOffset(), -40);
    EXPECT_EQ(bar().getHeaders()[0]->getX(), -40);
    EXPECT_EQ(bar().getHeaders()[1]->getX(), 61);
}

} // namespace

} // namespace launchgridtest
