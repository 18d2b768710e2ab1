/*
 * Paints the progress bar, shadow bar and header into images and reads single pixels or mouse
 * settings back, with no window involved. The tree test is different: it needs a real window with
 * keyboard focus and a running message loop, and it counts paint calls to see whether a focus
 * change caused a repaint. Because focus and paints arrive later through the loop, that test waits
 * for conditions and lets old paints run out before it counts.
 */
#include "GuiFixture.h"

#include "widgets/controls/ProgressBar.h"
#include "widgets/controls/ShadowBar.h"
#include "widgets/lookandfeel/HeaderComponent.h"
#include "widgets/lookandfeel/RYNTreeView.h"

namespace
{
juce::Image renderOf(juce::Component& component)
{
    // The last argument clears the image to transparent, so the alpha of a pixel shows whether
    // anything was painted there.
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

/** A tree that counts its repaint requests. */
class CountingTree : public RYNTreeView
{
public:
    int paints = 0;
    void paint(juce::Graphics& g) override
    {
        // Counts paint calls, not requests: JUCE paints later from the message loop and may join
        // several repaint calls into one.
        ++paints;
        RYNTreeView::paint(g);
    }
};
} // namespace

TEST(ProgressBar, FillsItsShareOfTheWidthAndNothingForANegativeProgress)
{
    EXPECT_EQ(components::ProgressBar::filledWidth(100, 0.5), 50);
    EXPECT_EQ(components::ProgressBar::filledWidth(100, -0.2), 0);
    EXPECT_EQ(components::ProgressBar::filledWidth(100, 1.0), 100);

    // Created before the bar, so it is also destroyed after it.
    const testsupport::MessageLoop loop;
    components::ProgressBar bar;
    bar.setBounds(0, 0, 100, 10);
    bar.setProgress(0.5);
    auto image = renderOf(bar);
    // Half of 100 pixels is filled, so x 40 lies in the filled part and x 60 in the background.
    EXPECT_EQ(image.getPixelAt(40, 5), juce::Colour(0xffffb86c));
    EXPECT_EQ(image.getPixelAt(60, 5), juce::Colour(0xff101010));

    bar.setProgress(-1.0);
    image = renderOf(bar);
    EXPECT_EQ(image.getPixelAt(10, 5), juce::Colour(0xff101010));
}

TEST(ShadowBar, StaysOnTopLetsClicksThroughAndFadesDownwards)
{
    const testsupport::MessageLoop loop;
    ShadowBar bar;
    bar.setBounds(0, 0, 10, 40);
    EXPECT_TRUE(bar.isAlwaysOnTop());
    // Both start as the opposite of what is expected, so a call that left them alone would fail
    // the test.
    bool self = true, children = true;
    bar.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    const auto image = renderOf(bar);
    EXPECT_GT(image.getPixelAt(5, 0).getAlpha(), image.getPixelAt(5, 39).getAlpha());
}

TEST(HeaderComponent, FillsItsBarAndLetsClicksOnEmptyPartsThrough)
{
    const testsupport::MessageLoop loop;
    HeaderComponent header(false, juce::Colour(0xff334455));
    header.setBounds(0, 0, 50, 20);
    EXPECT_EQ(renderOf(header).getPixelAt(25, 10), juce::Colour(0xff334455));
    bool self = true, children = false;
    header.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

struct TreeFocus : WindowFixture
{
};

TEST_F(TreeFocus, RepaintsOnlyWhenTheFocusEntersOrLeavesTheTree)
{
    // Declared before its children: adding a child does not pass on ownership, and this order
    // destroys the children while their parent still exists.
    juce::Component window;
    CountingTree tree;
    juce::TextEditor other;
    window.setBounds(40, 40, 300, 200);
    tree.setBounds(0, 0, 200, 200);
    other.setBounds(210, 10, 80, 24);
    window.addAndMakeVisible(tree);
    window.addAndMakeVisible(other);
    window.addToDesktop(0);
    window.setVisible(true);
    window.toFront(true);
    loop.runUntil([&] { return window.isOnDesktop() && window.isShowing(); }, 2000);

    // Other programs on the display can take the window's focus or make it
    // repaint: each step is tried a few times, and a fault that repaints or
    // loses the repaint every time still fails all of them.
    const auto focusStays = [&](juce::Component& target)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            target.grabKeyboardFocus();

            // The argument true also accepts focus on a child of the target.
            if (loop.runUntil([&] { return target.hasKeyboardFocus(true); }, 2000))
                return true;
        }

        return false;
    };

    ASSERT_TRUE(focusStays(tree));
    ASSERT_TRUE(loop.runUntil([&] { return tree.isFocused(); }, 2000));

    // The window's first paint can come late on a busy machine; it must not be counted below.
    ASSERT_TRUE(loop.runUntil([&] { return tree.paints > 0; }, 5000));

    bool quiet = false;
    for (int attempt = 0; attempt < 5 && !quiet; ++attempt)
    {
        // The condition is never met, so this simply runs the loop for a while and lets paints
        // already on their way arrive before the counter is cleared.
        loop.runUntil([] { return false; }, 200);
        tree.paints = 0;
        // Reports a focus change to the tree itself, which leaves the focus inside; one attempt
        // without a paint is enough.
        tree.globalFocusChanged(&tree);
        loop.runUntil([] { return false; }, 100);
        quiet = tree.paints == 0;
    }
    EXPECT_TRUE(quiet) << "focus staying inside the tree repainted it";

    bool repainted = false;
    for (int attempt = 0; attempt < 5 && !repainted; ++attempt)
    {
        // Each attempt has to start with the focus in the tree, since the last one may have left
        // it in the other editor.
        focusStays(tree);
        loop.runUntil([&] { return tree.isFocused(); }, 2000);
        loop.runUntil([] { return false; }, 100);
        tree.paints = 0;
        // The order matters: paints count only after the focus has reached the editor and the tree
        // has noticed its loss.
        repainted = focusStays(other) && loop.runUntil([&] { return !tree.isFocused(); }, 2000) &&
                    loop.runUntil([&] { return tree.paints > 0; }, 2000);
    }
    EXPECT_TRUE(repainted) << "focus leaving the tree";
    window.removeFromDesktop();
}
