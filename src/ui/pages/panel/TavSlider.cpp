/*
 * Lays out and paints a slider along x (orientation 1) or y. Two areas matter: the bar, set in
 * resized(), along which the thumb travels, and the inner track, worked out from the style when
 * needed, which holds the fill. Both place the value with proportionOf(), so they follow the same
 * range. A style change must reach resized() if it alters the bar's margins; the rest needs just a
 * repaint.
 */
#include "ui/pages/panel/TavSlider.h"

#include "ui/pages/panel/ControllerBase.h"

namespace panel
{

// setStyle() relies on this to skip equal styles. A new field must be compared here too, or a
// change to it alone would be ignored.
bool TavSlider::Style::operator==(const Style& o) const noexcept
{
    return borderWidth == o.borderWidth && borderColour == o.borderColour && trackRadius == o.trackRadius &&
           trackSize == o.trackSize && trackColour == o.trackColour && fillColour == o.fillColour &&
           trackFillStart == o.trackFillStart && thumbMainSize == o.thumbMainSize &&
           thumbCrossSize == o.thumbCrossSize && thumbRadius == o.thumbRadius &&
           thumbColour == o.thumbColour && thumbTrim == o.thumbTrim;
}

TavSlider::TavSlider() : AbstractRange(nullptr)
{
    setValueBoxVisible(false);
}

void TavSlider::setStyle(const Style& newStyle)
{
    if (newStyle == style)
        return;

    // These two fields are the ones resized() uses for the margin. They are compared before the
    // assignment, and resized() runs after it because it reads the stored style.
    const bool marginsMoved =
        newStyle.borderWidth != style.borderWidth || newStyle.thumbTrim != style.thumbTrim;
    style = newStyle;
    if (marginsMoved)
        resized();
    repaint();
}

double TavSlider::proportionOf(double v) const
{
    const auto span = getMaximum() - getMinimum();
    // An empty range gives 0 rather than a division by zero. The result is not clamped, so a fill
    // start outside the range gives less than 0 or more than 1.
    return span == 0.0 ? 0.0 : (v - getMinimum()) / span;
}

void TavSlider::resized()
{
    auto bar = getLocalBounds().toFloat();
    // The margin is taken from both ends of the main axis. For a width of 200, a trim of 3 and a
    // border of 2, the bar starts at 5 and is 190 wide.
    const auto c = style.thumbTrim + style.borderWidth;

    if (getOrientation() == 1)
        bar = {bar.getX() + c, bar.getY(), std::max(0.0f, bar.getWidth() - 2.0f * c), bar.getHeight()};
    else
        bar = {bar.getX(), bar.getY() + c, bar.getWidth(), std::max(0.0f, bar.getHeight() - 2.0f * c)};

    if (bar != getBarBounds())
    {
        setBarBounds(bar);
        repaint();
    }
}

juce::Rectangle<float> TavSlider::getInnerTrack() const
{
    const auto b = getLocalBounds().toFloat();
    const auto bw = std::min(style.borderWidth, std::min(b.getWidth(), b.getHeight()));
    const auto size = style.trackSize;
    // The track spans the full length and is centred across it, then loses the border on all
    // sides. In a 200 by 40 component with track size 10 and border 2, the track is at y 15 and
    // the inner part is 196 by 6 at (2, 17).
    const auto track =
        getOrientation() == 1
            ? juce::Rectangle<float>(b.getX(), b.getY() + (b.getHeight() - size) / 2.0f, b.getWidth(), size)
            : juce::Rectangle<float>(b.getX() + (b.getWidth() - size) / 2.0f, b.getY(), size, b.getHeight());
    return {track.getX() + bw, track.getY() + bw, std::max(0.0f, track.getWidth() - 2.0f * bw),
            std::max(0.0f, track.getHeight() - 2.0f * bw)};
}

juce::Rectangle<float> TavSlider::getFillBounds() const
{
    const auto inner = getInnerTrack();
    const auto pf = (float)proportionOf(style.trackFillStart);
    const auto pv = (float)proportionOf(getValue());

    if (getOrientation() == 1)
    {
        const auto a = inner.getX() + pf * inner.getWidth();
        const auto z = inner.getX() + pv * inner.getWidth();
        // The value may lie on either side of the fill start, so the smaller edge is the origin
        // and the size is the distance between them.
        return {std::min(a, z), inner.getY(), std::abs(z - a), inner.getHeight()};
    }

    // Proportions are flipped because y grows downwards, which puts the minimum at the bottom.
    const auto a = inner.getY() + (1.0f - pf) * inner.getHeight();
    const auto z = inner.getY() + (1.0f - pv) * inner.getHeight();
    return {inner.getX(), std::min(a, z), inner.getWidth(), std::abs(z - a)};
}

juce::Rectangle<float> TavSlider::getThumbBounds() const
{
    const auto b = getBarBounds();
    const auto pv = (float)proportionOf(getValue());
    const bool alongX = getOrientation() == 1;
    const auto w = alongX ? style.thumbMainSize : style.thumbCrossSize;
    const auto h = alongX ? style.thumbCrossSize : style.thumbMainSize;

    if (alongX)
        return {b.getX() + pv * (b.getWidth() - w), b.getY() + (b.getHeight() - h) / 2.0f, w, h};
    return {b.getX() + (b.getWidth() - w) / 2.0f, b.getY() + (1.0f - pv) * (b.getHeight() - h), w, h};
}

void TavSlider::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto bw = std::min(style.borderWidth, std::min(b.getWidth(), b.getHeight()));
    const auto inner = getInnerTrack();
    // Growing by half the border puts the centre of the stroke midway through it, so the stroke's
    // inner edge meets the track fill without a gap.
    const auto border = inner.expanded(bw / 2.0f);
    const auto corner = cappedRadius(style.trackRadius, border);
    // Taking the border off the radius keeps the inner corners concentric with the outer ones; a
    // border wider than the radius gives square corners.
    const auto innerCorner = std::max(0.0f, corner - bw);

    if (!style.borderColour.isTransparent() && bw > 0.0f)
    {
        g.setColour(style.borderColour);
        g.drawRoundedRectangle(border, corner, bw);
    }

    if (!style.trackColour.isTransparent())
    {
        g.setColour(style.trackColour);
        g.fillRoundedRectangle(inner, innerCorner);
    }

    if (!style.fillColour.isTransparent())
    {
        // The clip rounds the fill's ends to the track and cuts off what a fill start outside the
        // range would add. It must end with this block, or the thumb, which can be wider than the
        // track, would be clipped as well.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(inner, innerCorner);
        g.reduceClipRegion(clip);
        g.setColour(style.fillColour);
        g.fillRect(getFillBounds());
    }

    if (!style.thumbColour.isTransparent())
    {
        g.setColour(style.thumbColour);
        g.fillRoundedRectangle(getThumbBounds(), style.thumbRadius);
    }
}

} // namespace panel
