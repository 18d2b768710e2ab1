/*
 * Paints a rounded rectangle from a stored style, with fill and outline sharing one frame and
 * corner radius.
 */
#include "ui/pages/panel/RectComp.h"

#include "ui/pages/panel/ControllerBase.h"

namespace panel
{

RectComp::RectComp()
{
    // The first false lets clicks pass through to whatever lies behind; the second does the same
    // for children.
    setInterceptsMouseClicks(false, false);
}

void RectComp::setStyle(const Style& newStyle)
{
    style = newStyle;
    repaint();
}

juce::Rectangle<float> RectComp::getFrame() const
{
    // The width insets the frame even when the stroke is switched off, so toggling the outline
    // does not resize the fill.
    return insetFrame(getLocalBounds().toFloat(), style.strokeWidth);
}

float RectComp::getCornerRadius() const
{
    return cappedRadius(style.radius, getLocalBounds().toFloat());
}

bool RectComp::drawsFill() const
{
    return style.fill && style.fillColour.getAlpha() > 0;
}

bool RectComp::drawsOutline() const
{
    return style.stroke && style.strokeWidth > 0.0f && !style.strokeColour.isTransparent();
}

void RectComp::paint(juce::Graphics& g)
{
    const auto frame = getFrame();
    const auto r = getCornerRadius();

    if (drawsFill())
    {
        g.setColour(style.fillColour);
        g.fillRoundedRectangle(frame, r);
    }
    // The outline comes last, covering the fill's edge.
    if (drawsOutline())
    {
        g.setColour(style.strokeColour);
        g.drawRoundedRectangle(frame, r, style.strokeWidth);
    }
}

} // namespace panel
