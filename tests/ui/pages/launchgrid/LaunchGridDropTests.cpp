/*
 * Plays drags over the launch grid by calling its enter, move and drop handlers directly, with
 * clips packed as JSON text in the drag's description. The ghost shows where clips would land, and
 * the listener's recorded strings show what a drop asked for. Scenes are 100 px wide and columns
 * 40 px high, so x picks the scene and y the column.
 */
#include "LaunchGridRig.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

class LaunchGridDropTest : public LaunchGridTest
{
protected:
    juce::String clipText(std::vector<std::pair<int, int>> moduleAndOffset)
    {
        pattern::ClipSet clips;
        for (auto [module, offset] : moduleAndOffset)
        {
            pattern::CellUpdate clip;
            clip.module = module;
            clip.type = pattern::CellUpdate::stop;
            clip.rowOffset = offset;
            clips.cells.push_back(clip);
        }
        return pattern::cellsToJson(clips);
    }

    juce::DragAndDropTarget::SourceDetails details(const juce::String& text, juce::Point<int> at,
                                                   juce::Component* source = nullptr)
    {
        return {juce::var(text), source, at};
    }

    // The pointer is not owned and goes stale when a drag event replaces or removes the ghost, so
    // fetch it again after each event. A missing helper also counts as no ghost.
    pattern::Contents::DropHelper::DropGhost* ghost()
    {
        auto& helper = contents().dropHelper;
        return helper != nullptr ? helper->ghost.get() : nullptr;
    }
};

TEST_F(LaunchGridDropTest, TheGhostStartsAtTheFirstRowsOwnEdgeAndOneInsideOtherRows)
{
    auto& c = contents();
    const auto text = clipText({{11, 0}});
    EXPECT_TRUE(c.isInterestedInDragSource(details(text, {50, 20})));

    c.itemDragEnter(details(text, {50, 20}));
    ASSERT_NE(ghost(), nullptr);
    EXPECT_EQ(ghost()->getBounds(), juce::Rectangle<int>(0, 1, 100, 39));

    c.itemDragMove(details(text, {150, 20}));
    EXPECT_EQ(ghost()->getBounds(), juce::Rectangle<int>(101, 1, 99, 39));

    c.itemDragMove(details(text, {350, 20})); // beyond the last scene
    EXPECT_EQ(ghost(), nullptr);
    c.itemDropped(details(text, {350, 20}));
    EXPECT_TRUE(listener.take().empty());
}

TEST_F(LaunchGridDropTest, ClipsLandByTheirRowOffsetAndThoseOutsideTheGridGetNoGhost)
{
    auto& c = contents();
    // Dropped on scene 2, module 11 lands there and 12 one scene further, in scene 3. Module 13
    // would need scene 7 and gets no ghost, but it still counts among the 3 clips delivered; 99
    // has no column and is left out. The two ghosts together span x 101 to 300.
    const auto text = clipText({{11, 0}, {12, 1}, {13, 5}, {99, 0}});
    c.itemDragEnter(details(text, {150, 20}));
    ASSERT_NE(ghost(), nullptr);
    EXPECT_EQ(ghost()->rects.size(), 2);
    EXPECT_EQ(ghost()->getBounds(), juce::Rectangle<int>(101, 1, 199, 79));

    c.itemDropped(details(text, {150, 20}));
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"dropped 2 3"})); // the column-less clip never arrives
    EXPECT_EQ(ghost(), nullptr);
}

TEST_F(LaunchGridDropTest, CellsMovedWithinTheGridTellWhetherShiftWasHeldButNotOntoTheFocussedRow)
{
    auto& c = contents();
    const auto text = clipText({{11, 0}});
    grid->setFocussedCell(1, 11);
    listener.take();

    // Passing the grid's contents as the source makes this a move within the grid rather than a
    // drop from outside.
    c.itemDragEnter(details(text, {50, 20}, &c));
    c.itemDropped(details(text, {50, 20}, &c));
    EXPECT_TRUE(listener.take().empty());

    c.itemDragEnter(details(text, {250, 20}, &c));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    c.itemDropped(details(text, {250, 20}, &c));
    // The modifiers are global state, so Shift has to be released here or later tests would see it
    // held.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"moved 3 1 shift"}));
}

TEST_F(LaunchGridDropTest, TextWithNothingToPlaceIsNotOfInterest)
{
    auto& c = contents();
    EXPECT_FALSE(c.isInterestedInDragSource(details("not json", {50, 20})));
    EXPECT_FALSE(c.isInterestedInDragSource(details(clipText({{99, 0}}), {50, 20})));
    c.itemDragEnter(details("not json", {50, 20}));
    EXPECT_EQ(ghost(), nullptr);
}

} // namespace

} // namespace launchgridtest
