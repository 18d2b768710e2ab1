/*
 * Checks the bounds and visibility that a row layout gives to plain components when layOut is
 * called with an area. Each item comes with a spec, and the layout places the items in the order
 * they were added, hiding those that find no room. The expected numbers rest on the default
 * spacing: 4 pixels at both ends of the row and 6 between neighbours. Changes to a spec or to the
 * list of items show up in the bounds at the next layOut.
 */
#include "GuiFixture.h"

#include "widgets/layout/RowLayout.h"
#include "widgets/layout/RowLayoutComp.h"

#include <array>

namespace
{
struct RowLayoutFixture : GuiFixture
{
    // Declared before the layout, which is given pointers to these components, so they outlive it.
    std::array<juce::Component, 6> items;
    RowLayout layout;

    juce::Rectangle<int> at(int i) const { return items[(size_t)i].getBounds(); }
    bool shown(int i) const { return items[(size_t)i].isVisible(); }
};
} // namespace

using RowLayoutPlacing = RowLayoutFixture;

TEST_F(RowLayoutPlacing, ItemsThatDoNotFitAreHiddenAndLaterSmallerOnesStillPlaced)
{
    for (int i = 0; i < 4; ++i)
        layout.add(&items[(size_t)i], RowLayout::ItemSpec(22, 10));
    // The first three items end at 26, 54 and 82, so the next would start at 88. With the end
    // margin the row stops at 96, which leaves 8: too little for the fourth item but an exact fit
    // for this one.
    layout.add(&items[4], RowLayout::ItemSpec(8, 10));

    layout.layOut({0, 0, 100, 20});

    EXPECT_EQ(at(0), juce::Rectangle<int>(4, 5, 22, 10));
    EXPECT_EQ(at(1).getX(), 32);
    EXPECT_EQ(at(2).getX(), 60);
    EXPECT_FALSE(shown(3)) << "room 8 is too little for 22";
    EXPECT_TRUE(shown(4));
    EXPECT_EQ(at(4), juce::Rectangle<int>(88, 5, 8, 10));
}

TEST_F(RowLayoutPlacing, GapsBetweenNeighboursCollapseToTheLargerOne)
{
    struct Case
    {
        int gapBefore;
        int expectedX;
    };

    for (auto c : {Case{10, 4 + 20 + 10}, Case{2, 4 + 20 + 6}})
    {
        // A new row for each case keeps the specs of the previous case out of the calculation.
        RowLayout row;
        row.add(&items[0], RowLayout::ItemSpec(20, 10).setGapAfter(6));
        row.add(&items[1], RowLayout::ItemSpec(20, 10).setGapBefore(c.gapBefore));
        row.layOut({0, 0, 200, 20});
        EXPECT_EQ(at(1).getX(), c.expectedX) << "gapBefore " << c.gapBefore;
    }
}

TEST_F(RowLayoutPlacing, AnEndItemAndAStretchedOneShareTheRow)
{
    layout.add(&items[0], RowLayout::ItemSpec(22, 10).setFromEnd(true));
    layout.add(&items[1], RowLayout::ItemSpec(0, 10).setStretch(true));
    // The end item takes 74 to 96 and the stretched one 4 to 68, so not even one pixel is left
    // here.
    layout.add(&items[2], RowLayout::ItemSpec(1, 10));

    layout.layOut({0, 0, 100, 20});

    EXPECT_EQ(at(0).getX(), 74);
    EXPECT_EQ(at(1).getX(), 4);
    EXPECT_EQ(at(1).getRight(), 68) << "stops at the end item's gapBefore";
    EXPECT_FALSE(shown(2)) << "the stretched item used the room up";
}

TEST_F(RowLayoutPlacing, AnItemNotShownIsHiddenAndTheOthersCloseUp)
{
    layout.add(&items[0], RowLayout::ItemSpec(20, 10));
    layout.add(&items[1], RowLayout::ItemSpec(20, 10).setShown(false));
    layout.add(&items[2], RowLayout::ItemSpec(20, 10));

    layout.layOut({0, 0, 200, 20});

    EXPECT_FALSE(shown(1));
    EXPECT_EQ(at(2).getX(), 30);

    // The spec is changed in place through the pointer; the item takes its old slot in the order
    // again and pushes the third from 30 to 56.
    layout.findSpec(&items[1])->setShown(true);
    layout.layOut({0, 0, 200, 20});
    EXPECT_TRUE(shown(1));
    EXPECT_EQ(at(1).getX(), 30);
    EXPECT_EQ(at(2).getX(), 56);
}

TEST_F(RowLayoutPlacing, AcrossTheRowItemsAreCentredFullOrAtTheirPosition)
{
    RowLayout column;
    column.setVertical(1);
    // The spec stays width by height in a column too: 20 is centred in the width of 22, and 1 is
    // the length along the column.
    column.add(&items[0], RowLayout::ItemSpec(20, 1));
    column.layOut({0, 0, 22, 100});
    EXPECT_EQ(at(0), juce::Rectangle<int>(1, 4, 20, 1));

    layout.add(&items[1], RowLayout::ItemSpec(10, -1));
    // An explicit position is used as it is, without adding the area's top: y becomes 3, not 7 +
    // 3. A height of -1, as above, fills the area instead.
    layout.add(&items[2], RowLayout::ItemSpec(10, 5).setExplicitPosition(true).setPosition(3));
    layout.layOut({0, 7, 100, 30});
    EXPECT_EQ(at(1), juce::Rectangle<int>(4, 7, 10, 30));
    EXPECT_EQ(at(2), juce::Rectangle<int>(20, 3, 10, 5));
}

TEST_F(RowLayoutPlacing, RemovingHidesTheItemAndAStrangerChangesNothing)
{
    layout.add(&items[0], RowLayout::ItemSpec(20, 10));
    layout.add(&items[1], RowLayout::ItemSpec(20, 10));
    layout.layOut({0, 0, 200, 20});

    juce::Component stranger;
    stranger.setVisible(true);
    layout.remove(&stranger);
    EXPECT_TRUE(stranger.isVisible());
    EXPECT_EQ(layout.getNumItems(), 2);

    layout.remove(&items[0]);
    EXPECT_FALSE(shown(0));
    EXPECT_EQ(layout.findSpec(&items[0]), nullptr);
    layout.layOut({0, 0, 200, 20});
    EXPECT_EQ(at(1).getX(), 4);
}

TEST_F(RowLayoutPlacing, TheComponentLaysItsRowOutOnResize)
{
    RowLayoutComp comp;
    juce::Component child;
    // Added without being made visible, so the visibility checked at the end comes from the
    // layout.
    comp.addChildComponent(child);
    comp.getLayout().add(&child, RowLayout::ItemSpec(30, -1).setFromEnd(true));
    // Resizing is enough to lay out the row: 100 - 4 - 30 puts the child at 66.
    comp.setSize(100, 24);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(66, 0, 30, 24));
    EXPECT_TRUE(child.isVisible());
}
