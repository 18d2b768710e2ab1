/*
 * Pins the exact pixel layout of a horizontal slider and a rotary knob, each with a value box, and
 * how the slider fits a text into that box. The controls are built without a window and given
 * bounds, and the layout is read back through getters. Each test creates its message loop first,
 * so the loop outlives the controls. The size tables lie close around the points where a part
 * shrinks or vanishes.
 */
#include "GuiFixture.h"

#include "foundation/text/LexicalConverters.h"
#include "widgets/controls/FlatRotary.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

TEST(FlatSlider, LaysOutTheValueBoxAtTheRightAndKeepsSixPixelsFreeAtEachEndOfTheTrack)
{
    const testsupport::MessageLoop loop;

    struct Case
    {
        int width;
        bool box;
        juce::Rectangle<int> knob;
        juce::Rectangle<int> valueBox;
    };
    // The box takes 58 pixels and the gap beside it 6. At 200 that leaves 136, and 6 free at each
    // end make a track of 124. With less than 12 left the width is zero and x shrinks with the
    // space: 11 left gives 5, and 6 left gives 0.
    const Case cases[] = {
        {200, true, {6, 0, 124, 20}, {142, 0, 58, 20}},
        {63, true, {0, 0, 0, 20}, {5, 0, 58, 20}}, // box + 5: only the box
        {40, true, {0, 0, 0, 20}, {0, 0, 40, 20}}, // narrower than the box
        {70, true, {0, 0, 0, 20}, {12, 0, 58, 20}}, // 6 left: a knob of no width at the left end
        {75, true, {5, 0, 0, 20}, {17, 0, 58, 20}}, // 11 left
        {76, true, {6, 0, 0, 20}, {18, 0, 58, 20}}, // 12 left: the track starts
        {200, false, {6, 0, 188, 20}, {}},
    };

    for (const auto& c : cases)
    {
        FlatSlider slider(nullptr, -1);
        slider.setValueBoxVisible(c.box);
        slider.setBounds(0, 0, c.width, 20);
        EXPECT_EQ(slider.getKnobBounds(), c.knob) << c.width;
        if (c.box)
        {
            ASSERT_NE(slider.getValueBox(), nullptr);
            EXPECT_EQ(slider.getValueBox()->getBounds(), c.valueBox) << c.width;
        }
        else
        {
            EXPECT_EQ(slider.getValueBox(), nullptr);
        }
    }
}

TEST(FlatSlider, IsAnAbsoluteHorizontalSliderWithAFivePixelThumb)
{
    const testsupport::MessageLoop loop;
    FlatSlider slider(nullptr, 40);
    // The box takes 40 and the gap 6, so 112 pixels remain and the track is 100 long. The press at
    // 81 lies 75 into it and sets the value without a drag.
    slider.setBounds(0, 0, 158, 20);
    EXPECT_EQ(slider.getOrientation(), 1);
    EXPECT_EQ(slider.getDragMode(), 1);
    EXPECT_EQ(slider.getStyleFlags(), 5);

    // Track from 6 to 106.
    slider.mouseDown(mouseEventAt(slider, {81, 10}));
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.75);
}

TEST(FlatSlider, AValueTextALittleWiderThanItsBoxIsNarrowedToFitWhileOneThatFitsKeepsTheBoxFont)
{
    // The graph toolbar's zoom slider: 40-pixel box, percent text.
    const testsupport::MessageLoop loop;
    FlatSlider slider(lexical::normalPercent(), 40);
    slider.setMinimum(0.2, false);
    slider.setMaximum(4.0, false);
    slider.setInterval(0.1, false);
    slider.setBounds(0, 0, 260, 22);
    auto* box = slider.getValueBox();
    ASSERT_NE(box, nullptr);
    // Read before the cases run, because fitting may squeeze the font sideways but must leave its
    // height alone.
    const auto height = box->getFont().getHeight();

    struct Case
    {
        double value;
        const char* text;
    };
    // One slider shows these texts in turn, so the fit made for "400%" must not spoil "20%" after
    // it.
    const Case cases[] = {{1.0, "100%"}, {4.0, "400%"}, {0.2, "20%"}, {1.5, "150%"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        slider.setValue(c.value, false);
        ASSERT_EQ(box->getText(), c.text);
        // The whole text lies inside the box, so the editor never scrolls it.
        EXPECT_LE(box->getTextWidth(), box->getWidth() - box->getBorder().getLeftAndRight());
        EXPECT_EQ(box->getTextIndexAt(0, box->getHeight() / 2), 0);
        EXPECT_EQ(box->getFont().getHeight(), height);
    }

    // Given room, the same text keeps the box's own, unnarrowed font.
    slider.setValue(1.0, false);
    FlatSlider wide(lexical::normalPercent(), 80);
    wide.setBounds(0, 0, 260, 22);
    wide.setValue(1.0, false);
    ASSERT_NE(wide.getValueBox(), nullptr);
    EXPECT_EQ(wide.getValueBox()->getFont().getHorizontalScale(), 1.0f);
    EXPECT_LT(box->getFont().getHorizontalScale(), 1.0f);
}

TEST(FlatRotary, PutsTheValueBoxBelowASquareKnobThatVanishesWhenLow)
{
    const testsupport::MessageLoop loop;

    struct Case
    {
        int height;
        juce::Rectangle<int> knob;
        juce::Rectangle<int> valueBox;
        double dragPixels;
    };
    // The box keeps the bottom 20 pixels and the knob gets the rest less 3 above and below: 66 -
    // 20 - 6 = 40, while 26 leaves 0. Its x is (54 - size) / 2 rounded down, so 40 gives 7 and 1
    // gives 26. The drag distance is three times the knob size.
    const Case cases[] = {
        {19, {27, 3, 0, 0}, {0, 0, 60, 19}, 0.0},
        {20, {27, 3, 0, 0}, {0, 0, 60, 20}, 0.0},
        {26, {27, 3, 0, 0}, {0, 6, 60, 20}, 0.0},
        {27, {26, 3, 1, 1}, {0, 7, 60, 20}, 3.0},
        {66, {7, 3, 40, 40}, {0, 46, 60, 20}, 120.0},
    };

    for (const auto& c : cases)
    {
        FlatRotary rotary(nullptr);
        rotary.setBounds(0, 0, 60, c.height);
        EXPECT_EQ(rotary.getKnobBounds(), c.knob) << c.height;
        ASSERT_NE(rotary.getValueBox(), nullptr);
        EXPECT_EQ(rotary.getValueBox()->getBounds(), c.valueBox) << c.height;
        EXPECT_EQ(rotary.getDragPixels(), c.dragPixels) << c.height;
        EXPECT_EQ(rotary.getDragMode(), 0);
    }
}

TEST(FlatRotary, ItsValueBoxIsFlatCentredAndTransparent)
{
    const testsupport::MessageLoop loop;
    FlatRotary rotary(nullptr);
    rotary.setBounds(0, 0, 60, 66);
    auto* box = rotary.getValueBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getJustificationType(), juce::Justification(juce::Justification::centred));
    // A property that was never set converts to false, so this also fails when the box lacks it.
    EXPECT_TRUE(static_cast<bool>(box->getProperties()[RYNLookAndFeel::noHighlightProperty]));
    EXPECT_EQ(box->findColour(juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
}
