/*
 * Turns a value into angles and paints a rotary from them. Both the notch and the end of the fill
 * arc come from getNotchAngle(), so they cannot drift apart. Painting goes from back to front:
 * track, fill, dial, border, notch.
 */
#include "ui/pages/panel/TavRotary.h"

namespace panel
{

TavRotary::TavRotary() : AbstractRotary(nullptr)
{
    setValueBoxVisible(false);
}

void TavRotary::setStyle(const Style& newStyle)
{
    style = newStyle;
    repaint();
}

double TavRotary::proportionOf(double v) const
{
    const auto span = getMaximum() - getMinimum();
    // A range of 0 to 10 puts 5 at 0.5, which angleOf() turns into 0, straight up. An empty range
    // gives 0 instead of dividing by zero, so the notch rests at sweepStart.
    return span == 0.0 ? 0.0 : (v - getMinimum()) / span;
}

float TavRotary::getNotchAngle() const
{
    return angleOf(proportionOf(getValue()));
}

std::pair<float, float> TavRotary::getFillAngles() const
{
    // The bounds are sorted because jlimit needs the lower one first, and a range may run
    // downwards. With -1 to 1 and a fill start of 0, the fill begins at the top and grows to
    // either side.
    const auto lo = std::min(getMinimum(), getMaximum());
    const auto hi = std::max(getMinimum(), getMaximum());
    const auto start = juce::jlimit(lo, hi, (double)style.trackFillStart);
    return {angleOf(proportionOf(start)), getNotchAngle()};
}

void TavRotary::resized()
{
    setKnobBounds(getLocalBounds());
}

void TavRotary::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto centre = b.getCentre();

    auto arc = [&](float from, float to, float radius, float width, juce::Colour colour)
    {
        juce::Path path;
        // Ordering the angles lets a value below the fill start draw the same way as one above it.
        path.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, std::min(from, to), std::max(from, to),
                           true);
        g.setColour(colour);
        g.strokePath(path,
                     juce::PathStrokeType(width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };

    if (style.trackWidth > 0.0f && !style.trackColour.isTransparent())
        arc(sweepStart, sweepStart + sweep, style.trackRadius, style.trackWidth, style.trackColour);

    const auto fill = getFillAngles();
    if (style.trackFillWidth > 0.0f && !style.trackFillColour.isTransparent() && fill.first != fill.second)
        arc(fill.first, fill.second, style.trackRadius, style.trackFillWidth, style.trackFillColour);

    const auto d = 2.0f * style.dialRadius;
    const auto bw = style.borderWidth;
    // The stroke is centred on the ellipse, so the dial shrinks by half the border on each side.
    // With radius 30 and border 2 it is 58 wide and its outline ends at exactly 30.
    const juce::Rectangle<float> dial(centre.x - style.dialRadius + bw / 2.0f,
                                      centre.y - style.dialRadius + bw / 2.0f, std::max(0.0f, d - bw),
                                      std::max(0.0f, d - bw));
    if (!style.dialColour.isTransparent())
    {
        g.setColour(style.dialColour);
        g.fillEllipse(dial);
    }
    if (bw > 0.0f && !style.borderColour.isTransparent())
    {
        g.setColour(style.borderColour);
        g.drawEllipse(dial, bw);
    }

    if (style.notchWidth > 0.0f && !style.notchColour.isTransparent())
    {
        const auto angle = getNotchAngle();
        // Angles run clockwise from 12 o'clock and y grows downwards, hence the sine for x and the
        // negated cosine for y: angle 0 gives (0, -1).
        const auto dx = std::sin(angle), dy = -std::cos(angle);
        g.setColour(style.notchColour);
        g.drawLine(centre.x + dx * style.notchStartRadius, centre.y + dy * style.notchStartRadius,
                   centre.x + dx * style.notchEndRadius, centre.y + dy * style.notchEndRadius,
                   style.notchWidth);
    }
}

} // namespace panel
