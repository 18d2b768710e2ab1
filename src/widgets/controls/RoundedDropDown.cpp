/*
 * Paints the drop-down in layers, each over the one before: fill, border, focus outline, text,
 * arrow. textArea and arrowArea divide the box between the last two.
 */
#include "widgets/controls/RoundedDropDown.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

void RoundedDropDown::setFrameColour(juce::Colour colour)
{
    frameColour = colour;
    repaint();
}

void RoundedDropDown::setBorderColour(juce::Colour colour)
{
    borderColour = colour;
    repaint();
}

juce::Rectangle<int> RoundedDropDown::textArea(int width, int height)
{
    // 16 px go to the arrow, its 14 px square and the 2 px margin; a narrower box gets an empty
    // text area.
    return {0, 0, std::max(0, width - 16), height};
}

juce::Rectangle<int> RoundedDropDown::arrowArea(int width, int height)
{
    // Centred vertically: a 100 by 20 box puts the square at x 84, y 3.
    return {width - 16, (height - 14) / 2, 14, 14};
}

void RoundedDropDown::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    if (!frameColour.isTransparent())
    {
        g.setColour(frameColour);
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 2.0f);
    }

    if (!borderColour.isTransparent())
    {
        g.setColour(borderColour);
        g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f), 2.0f, 1.0f);
    }

    if (shouldDrawFocus())
    {
        g.setColour(getStyleColour(4));
        g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.0f, 1.2f);
    }

    auto colour = getColour(0);
    if (!isEnabled())
        colour = colour.withMultipliedAlpha(0.5f);

    drawSelectedText(g, textArea(getWidth(), getHeight()));
    // Set only now, because drawSelectedText draws with the same context and may change its
    // colour.
    g.setColour(colour);
    g.fillPath(makeDropDownArrowPath(arrowArea(getWidth(), getHeight())));
}

void RoundedDropDown::enablementChanged()
{
    repaint();
}
