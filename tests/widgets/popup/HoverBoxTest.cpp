/*
 * Checks where a HoverBox is put, how it reacts to keys and outside clicks, and in what order it
 * and its content are deleted. The placing test is plain arithmetic on rectangles, whereas the
 * others open a box over a real desktop window with a focused child. Closing has two stages: the
 * box stops being shown and modal at once but is deleted later from the message loop, so the tests
 * check the first stage directly and then run the loop until their pointer turns null.
 */
#include "GuiFixture.h"

#include "widgets/popup/HoverBox.h"

namespace
{
struct HoverFixture : WindowFixture
{
    void SetUp() override
    {
        WindowFixture::SetUp();
        parent.setSize(400, 300);
        focusHolder.setWantsKeyboardFocus(true);
        focusHolder.setBounds(10, 250, 50, 20);
        parent.addAndMakeVisible(focusHolder);
        parent.addToDesktop(0);
        parent.setVisible(true);
        // Focus can only be taken once the parent is a visible desktop window, and it arrives
        // through window-system messages, so the loop has to run before it shows.
        focusHolder.grabKeyboardFocus();
        loop.runUntil([this] { return focusHolder.hasKeyboardFocus(false); }, 2000);
    }

    void TearDown() override { parent.removeFromDesktop(); }

    juce::Component parent;
    juce::Component focusHolder;
};
} // namespace

using HoverBoxPlacing = GuiFixture;

TEST_F(HoverBoxPlacing, AboveTheTargetElseBelowAndInsideTheParentsSides)
{
    juce::Component parent;
    parent.setSize(400, 300);

    struct Case
    {
        juce::Rectangle<int> target;
        int w, h;
        juce::Rectangle<int> expected;
    };

    // The box is 2 larger each way than w and h. In the first case it is 62 wide, so x is 120 - 31
    // = 89 and y is 200 - 52 = 148. In the third, neither the 10 above nor the 270 below can hold
    // 292, so y is 0.
    const Case cases[] = {
        {{100, 200, 40, 20}, 60, 50, {89, 148, 62, 52}},  // centred above
        {{100, 0, 40, 20}, 60, 50, {89, 20, 62, 52}},     // at the top: below
        {{100, 10, 40, 20}, 60, 290, {89, 0, 62, 292}},   // no room above or below: top of the parent
        {{370, 200, 30, 20}, 60, 50, {336, 148, 62, 52}}, // at the right edge: parent width - w - 4
        {{0, 200, 10, 20}, 60, 50, {2, 148, 62, 52}},     // at the left edge: at least 2
    };

    for (const auto& c : cases)
        EXPECT_EQ(HoverBox::placeNear(&parent, c.target, c.w, c.h), c.expected) << c.target.toString();

    EXPECT_EQ(HoverBox::targetBounds({10, 10, 5, 5}), juce::Rectangle<int>(9, 9, 7, 7));
    // The one pixel margin is added before the width is limited: -5 + 2 = -3 becomes 0, while the
    // height 0 grows to 2.
    EXPECT_EQ(HoverBox::targetBounds({0, 0, -5, 0}), juce::Rectangle<int>(-1, -1, 0, 2));
}

using HoverBoxes = HoverFixture;

TEST_F(HoverBoxes, TheBoxFramesItsContentModallyAndEscapeDeletesBothAndReturnsTheFocus)
{
    bool contentDeleted = false;
    auto* content = new WatchedComponent(contentDeleted, 100, 60);
    auto box = HoverBox::show(content, &parent, {20, 30, 5, 5}, false);

    ASSERT_NE(box, nullptr);
    // The box starts at the area's own corner and adds a one pixel frame on each side: 100 + 2 by
    // 60 + 2.
    EXPECT_EQ(box->getBounds(), juce::Rectangle<int>(20, 30, 102, 62));
    EXPECT_EQ(content->getPosition(), juce::Point<int>(1, 1));
    EXPECT_TRUE(box->isCurrentlyModal(false));
    EXPECT_TRUE(box->isAlwaysOnTop());

    content->setSize(120, 70);
    EXPECT_EQ(box->getBounds().getWidth(), 122) << "follows its content";

    EXPECT_TRUE(box->keyPressed(juce::KeyPress('x'))) << "other keys stop at a box without outside clicks";
    box->inputAttemptWhenModal();
    EXPECT_TRUE(box->isVisible()) << "no outside-click closing";

    EXPECT_TRUE(box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(box->isVisible());
    ASSERT_TRUE(loop.runUntil([&] { return box == nullptr; }, 3000));
    EXPECT_TRUE(contentDeleted);
    // The window system hands the focus back in its own time on a busy machine.
    EXPECT_TRUE(loop.runUntil([&] { return focusHolder.hasKeyboardFocus(false); }, 3000));
}

TEST_F(HoverBoxes, AnOutsideClickClosesABoxThatAsksForIt)
{
    bool contentDeleted = false;
    auto box = HoverBox::show(new WatchedComponent(contentDeleted, 50, 50), &parent, {0, 0, 1, 1}, true);
    EXPECT_FALSE(box->keyPressed(juce::KeyPress('x'))) << "other keys pass on";

    box->inputAttemptWhenModal();
    EXPECT_FALSE(box->isCurrentlyModal(false));
    ASSERT_TRUE(loop.runUntil([&] { return box == nullptr; }, 3000));
    EXPECT_TRUE(contentDeleted);
}

TEST_F(HoverBoxes, TheBoxIsStillReachableWhileItsContentIsDeleted)
{
    struct Probe : juce::ComponentListener
    {
        juce::Component::SafePointer<HoverBox> box;
        bool sawBox = false;
        // Runs from the content's destructor. A SafePointer turns null when its component is
        // destroyed, so a pointer still set here shows the box outlasting its content.
        void componentBeingDeleted(juce::Component&) override { sawBox = box != nullptr; }
    } probe;

    auto* content = new juce::Component();
    content->setSize(20, 20);
    content->addComponentListener(&probe);
    probe.box = HoverBox::show(content, &parent, {0, 0, 1, 1}, true);

    closeModalComponent(probe.box.getComponent());
    EXPECT_FALSE(probe.box->isVisible());
    ASSERT_TRUE(loop.runUntil([&] { return probe.box == nullptr; }, 3000));
    EXPECT_TRUE(probe.sawBox);
}
