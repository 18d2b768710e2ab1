// The mixer's value controls as they paint: where the pan and send knobs'
// sweeps start, the fader's pointer at the ends of its range, the text-only
// controls, and the level bar with its peak line and dim form.

#include "ui/pages/mixer/MixerKnobs.h"

#include "foundation/parameters/MeterScale.h"
#include "foundation/resources/FontHolder.h"

#include "support/WindowFixture.h"

#include <gtest/gtest.h>

namespace
{
/** The component painted over black, at its own size. */
juce::Image paintOverBlack(juce::Component& c)
{
    // An image needs at least one pixel each way, and the tests below paint knobs of size 0, so
    // both sides are raised to 1.
    juce::Image image(juce::Image::ARGB, juce::jmax(c.getWidth(), 1), juce::jmax(c.getHeight(), 1), true);
    juce::Graphics g(image);
    // An opaque black ground gives pixels the component leaves untouched a known colour, which the
    // colour checks below rely on.
    g.fillAll(juce::Colours::black);
    c.paintEntireComponent(g, false);
    return image;
}

/** The knobs' value colour 0xffefc300 over black, antialiased or not; the grey track has as much blue as red.
 */
bool isValueColour(juce::Colour c)
{
    // The full colour has red 239 and blue 0. At half coverage over black the red is still about
    // 119, so an edge pixel passes, while a grey with equal red and blue cannot be above 100 and
    // below 60 at once.
    return c.getRed() > 100 && c.getBlue() < 60;
}

template <typename Knob>
juce::Image knobAt(double value, int size = 40)
{
    Knob knob(nullptr);
    knob.setSize(size, size);
    knob.setValue(value, false);
    return paintOverBlack(knob);
}

class MixerKnobs : public testsupport::GuiFixture
{
};
} // namespace

TEST_F(MixerKnobs, TheKnobsSweepsStartAtTheTopForPanAndAtTheLeftEndForSends)
{
    // A 40 px knob: centre (20, 20), radius 18; the track's left end near (5, 30).
    struct Case
    {
        const char* what;
        juce::Image image;
        juce::Point<int> at;
        bool valueThere;
    };
    // The points follow from the geometry: (2, 20) and (38, 20) lie 18 px from the centre, on the
    // sweep itself, and (20, 10) lies halfway up the pointer line. For the send at 0 the line runs
    // from (20, 20) towards (5, 30). Going 8 px left lowers it by 8 * 10 / 15, about 5 px, which
    // gives (12, 25).
    const Case cases[] = {
        {"pan 0.5: the pointer line from the top", knobAt<PanSlider>(0.5), {20, 10}, true},
        {"pan 0.5: no sweep on the left", knobAt<PanSlider>(0.5), {2, 20}, false},
        {"pan 0.5: no sweep on the right", knobAt<PanSlider>(0.5), {38, 20}, false},
        {"pan 0: the sweep reaches the left", knobAt<PanSlider>(0.0), {2, 20}, true},
        {"pan 0: no pointer from the top", knobAt<PanSlider>(0.0), {20, 10}, false},
        {"pan 1: the sweep reaches the right", knobAt<PanSlider>(1.0), {38, 20}, true},
        {"send 0: only the line from the left end", knobAt<SendAmountRotary>(0.0), {12, 25}, true},
        {"send 0: no sweep", knobAt<SendAmountRotary>(0.0), {2, 20}, false},
        {"send 1: the whole track", knobAt<SendAmountRotary>(1.0), {38, 20}, true},
        {"send 1: from the left", knobAt<SendAmountRotary>(1.0), {2, 20}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValueColour(c.image.getPixelAt(c.at.x, c.at.y)), c.valueThere) << c.what;
}

TEST_F(MixerKnobs, KnobsSmallerThanTheirMarginPaintWithoutFailing)
{
    // A 40 px knob has radius 18, a margin of 2 px on each side. At size 3 the same sum is 1.5 -
    // 2, below zero, so these sizes exercise an empty or negative drawing area.
    for (int size : {0, 1, 3})
    {
        EXPECT_NO_THROW(knobAt<PanSlider>(0.3, size)) << size;
        EXPECT_NO_THROW(knobAt<SendAmountRotary>(0.7, size)) << size;
    }
}

TEST_F(MixerKnobs, TheFadersPointerSitsAtTheBottomAtTheMinimumAndAtTheTopAtTheMaximum)
{
    VuSlider fader(nullptr);
    fader.setSize(20, 100);
    // The bounds run from y 4 to 4 + 92 = 96. These are the two rows probed below for the pointer
    // at the maximum and the minimum.
    EXPECT_EQ(fader.getKnobBounds(), juce::Rectangle<int>(2, 4, 18, 92));
    // The threshold separates the pointer from the track, whose grey 0x40 has a brightness of
    // about 0.25.
    auto bright = [](juce::Colour c) { return c.getBrightness() > 0.8f; };

    fader.setValue(fader.getMinimum(), false);
    auto image = paintOverBlack(fader);
    EXPECT_TRUE(bright(image.getPixelAt(10, 96)));
    EXPECT_FALSE(bright(image.getPixelAt(10, 4)));

    fader.setValue(fader.getMaximum(), false);
    image = paintOverBlack(fader);
    EXPECT_TRUE(bright(image.getPixelAt(10, 4)));
    EXPECT_FALSE(bright(image.getPixelAt(10, 96)));
    EXPECT_EQ(image.getPixelAt(10, 50), juce::Colour(0xff404040)) << "the track without focus";
}

TEST_F(MixerKnobs, TextSlidersAreTheirTextAlone)
{
    TextSlider pan(nullptr);
    SendTextSlider amount(nullptr);
    pan.setSize(60, 18);
    amount.setSize(60, 18);
    EXPECT_FALSE(pan.isKnobPainted());
    ASSERT_NE(pan.getValueBox(), nullptr);
    // With no knob painted, the text box fills the whole control, and its transparent background
    // lets whatever lies behind show through.
    EXPECT_EQ(pan.getValueBoxBounds(), pan.getLocalBounds());
    EXPECT_EQ(pan.getValueBox()->findColour(juce::TextEditor::backgroundColourId), juce::Colour(0x00000000));
    EXPECT_EQ(pan.getValueBox()->getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_TRUE(bool(pan.getValueBox()->getProperties()["has-no-highlight"]));

    ASSERT_NE(amount.getValueBox(), nullptr);
    EXPECT_EQ(amount.getValueBox()->getJustificationType(),
              juce::Justification(juce::Justification::centredLeft));
    // The send amount differs from the pan text in being left-aligned, and its font is taken from
    // step -1 of the shared size scale.
    EXPECT_FLOAT_EQ(amount.getValueBox()->getFont().getHeight(), fontSizeForStep(-1));
}

TEST_F(MixerKnobs, TheLevelBarRisesToTheLevelWithAPeakLineOnlyAboveIt)
{
    juce::Component meter;
    meter.setSize(10, 100);
    // Paints one bar on a fresh black image. The component lends just its size, and the level and
    // peak are linear gains, so 1.0 means 0 dB.
    auto bar = [&](float level, float peak, bool dim)
    {
        juce::Image image(juce::Image::ARGB, 10, 100, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        paintLevelBar(meter, g, level, peak, dim);
        return image;
    };
    auto lit = [](const juce::Image& image, int y) { return image.getPixelAt(5, y) != juce::Colours::black; };

    const auto silent = bar(0.0f, 0.0f, false);
    for (int y = 0; y < 100; ++y)
        ASSERT_FALSE(lit(silent, y)) << y;

    // 0 dB sits at 80 % of the scale whose top is +10 dB.
    const auto full = bar(1.0f, 1.0f, false);
    // At 80 % of 100 px the bar is 80 rows high and covers rows 20 to 99, which leaves rows 0 to
    // 19 black.
    EXPECT_TRUE(lit(full, 99));
    EXPECT_TRUE(lit(full, 20));
    for (int y = 0; y < 20; ++y)
        ASSERT_FALSE(lit(full, y)) << "a peak equal to the level draws no line, " << y;
    EXPECT_GT(full.getPixelAt(5, 99).getGreen(), full.getPixelAt(5, 99).getRed()) << "green at the bottom";
    EXPECT_GT(full.getPixelAt(5, 21).getRed(), full.getPixelAt(5, 21).getGreen()) << "red at 0 dB";

    // Turns 6 dB into the linear gain the bar expects, 10^(6/20), or about 2.0.
    const float sixDb = std::pow(10.0f, 6.0f / 20.0f);
    const int peakRow =
        100 - static_cast<int>(meterScale::dbToScaled(6.0, meterScale::plusTenDb) / 100.0 * 100);
    // The level stays at 0 dB, so the peak line stands apart above the bar, and the dark rows on
    // either side show that it is one pixel thick.
    const auto withPeak = bar(1.0f, sixDb, false);
    EXPECT_TRUE(lit(withPeak, peakRow));
    EXPECT_FALSE(lit(withPeak, peakRow - 1));
    EXPECT_FALSE(lit(withPeak, peakRow + 1));

    const auto dim = bar(1.0f, 1.0f, true);
    EXPECT_EQ(dim.getPixelAt(5, 99), juce::Colour(0xff3d3f43));
    EXPECT_EQ(dim.getPixelAt(5, 20), juce::Colour(0xff3d3f43)) << "the same height";
    // Row 20 is lit and row 19 is not, so the dim form changes the colour and leaves the height
    // alone.
    EXPECT_FALSE(lit(dim, 19));
}

TEST_F(MixerKnobs, TheLevelBarTurnsFromGreenToYellowAtMinusTwelveAndToRedAtZeroDecibels)
{
    constexpr int h = 1000;
    juce::Component meter;
    meter.setSize(4, h);
    juce::Image image(juce::Image::ARGB, 4, h, true);
    {
        juce::Graphics g(image);
        // A level of +10 dB, a gain of about 3.16, reaches the top of the scale, so every row
        // shows its part of the gradient. The zero peak keeps a line from covering any of it.
        paintLevelBar(meter, g, std::pow(10.0f, 10.0f / 20.0f), 0.0f, false);
    }
    auto rowOf = [](double dB)
    {
        // Rows count down from the top: 0 dB at 80 % gives 1000 - 800 = 200. The limit keeps the
        // bottom of the scale, which would give row 1000, inside the image.
        return juce::jlimit(
            0, h - 1, h - static_cast<int>(meterScale::dbToScaled(dB, meterScale::plusTenDb) / 100.0 * h));
    };
    auto near = [](juce::Colour a, juce::Colour b)
    {
        // Each channel may differ by 3, which allows for rounding in the gradient without letting
        // a neighbouring colour stop pass.
        return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
               std::abs(a.getBlue() - b.getBlue()) <= 3;
    };
    // The last two entries share a colour because the red reached at 0 dB holds up to the top of
    // the bar.
    const std::pair<int, juce::uint32> cases[] = {
        {h - 1, 0xff3db872}, {rowOf(-12.0), 0xffb8ae3d}, {rowOf(0.0), 0xffb83d3d}, {0, 0xffb83d3d}};
    for (const auto& [row, colour] : cases)
        EXPECT_TRUE(near(image.getPixelAt(2, row), juce::Colour(colour)))
            << "row " << row << ": " << image.getPixelAt(2, row).toDisplayString(true) << " instead of "
            << juce::Colour(colour).toDisplayString(true);
}
