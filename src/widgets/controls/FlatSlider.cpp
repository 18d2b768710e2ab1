/*
 * Divides the width between a track and an optional value box, then paints track, value bar and
 * thumb from the knob bounds set in resized. The thumb is centred on the value's position, so it
 * overhangs the track at both ends and the layout keeps a margin for it. The focus handlers record
 * how the focus came, which decides whether paintKnob highlights the slider.
 */
#include "widgets/controls/FlatSlider.h"

#include "foundation/text/NumericHelpers.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
// The thumb's radius in pixels, kept as the rotary's style value.
constexpr int thumbRadius = 5;
// Serves both as the space before the box and as the margin at each track end, so it must not be
// smaller than the thumb radius.
constexpr int gap = 6;

juce::Colour brightenedThumb(juce::Colour c)
{
    // Shrinks the distance to 255 by a third: 0 becomes 85, 252 becomes 253 and 255 stays.
    auto lift = [](juce::uint8 v) { return static_cast<juce::uint8>(255.0 - (255 - v) / 1.5); };
    return juce::Colour(lift(c.getRed()), lift(c.getGreen()), lift(c.getBlue()), c.getAlpha());
}
} // namespace

FlatSlider::FlatSlider(const LexicalConverter<double>* converter, int boxWidth)
    : AbstractRotary(converter), valueBoxWidth(boxWidth == -1 ? 58 : boxWidth)
{
    setStyleFlags(thumbRadius);
    setOrientation(1);
    setDragMode(1);
    setValueBoxVisible(true);
}

void FlatSlider::focusGained(FocusChangeType cause)
{
    AbstractRotary::focusGained(cause);
    // Not cleared when the focus goes; paintKnob also asks for the current focus.
    focusedByTab = cause == focusChangedByTabKey;
    repaint();
}

void FlatSlider::focusLost(FocusChangeType cause)
{
    AbstractRotary::focusLost(cause);
    repaint();
}

void FlatSlider::resized()
{
    AbstractRotary::resized();

    const auto area = getLocalBounds();
    auto remaining = area.getWidth();

    if (isValueBoxVisible())
    {
        const auto boxWidth = std::min(valueBoxWidth, area.getWidth());
        setValueBoxBounds({area.getRight() - boxWidth, area.getY(), boxWidth, area.getHeight()});
        remaining = area.getWidth() - boxWidth - gap;
        if (remaining < 0)
            remaining = 0;
    }

    // With 200 px and a 58 px box, 136 remain and the track is 124 px wide from x 6. From 6 to 11
    // remaining pixels the track has no width and its position slides from 0 to 5, meeting the
    // normal case at 12.
    juce::Rectangle<int> knob;
    if (remaining < gap)
        knob = {area.getX(), area.getY(), 0, area.getHeight()};
    else if (remaining > 2 * gap - 1)
        knob = {area.getX() + gap, area.getY(), remaining - 2 * gap, area.getHeight()};
    else
        knob = {area.getX() + remaining - gap, area.getY(), 0, area.getHeight()};

    setKnobBounds(knob);
}

void FlatSlider::paintKnob(juce::Graphics& g)
{
    const auto knob = getKnobBounds();
    const auto r = getStyleFlags();
    const auto cy = (knob.getY() + knob.getHeight()) / 2;
    const bool focus = focusedByTab && hasKeyboardFocus(false) && isEnabled();

    if (focus)
    {
        g.setColour(getStyleColour(2));
        g.fillRect(knob.getX() - r, knob.getY(), std::max(0, knob.getWidth() + 2 * r),
                   std::max(0, knob.getHeight()));
    }

    g.setColour(juce::Colour(0x60606060));
    g.fillRect(knob.getX(), cy - 1, knob.getWidth(), 2);

    const auto p = proportionOf(getValue(), getMinimum(), getMaximum());
    const auto width = static_cast<float>(knob.getWidth());
    g.setColour(juce::Colour(0xff00bc42));
    // The bar is capped at the track's width. At a quarter of a 124 px track it is 31 px long, and
    // the thumb's centre lies at its end.
    g.fillRect(static_cast<float>(knob.getX()), static_cast<float>(cy - 1),
               std::min(static_cast<float>(p) * width, width), 2.0f);

    const juce::Colour thumb(0xfffcfefa);
    g.setColour(focus ? brightenedThumb(thumb) : thumb);
    g.fillEllipse(knob.getX() + static_cast<float>(p) * width - r, static_cast<float>(cy - r),
                  2.0f * r, 2.0f * r);
}
