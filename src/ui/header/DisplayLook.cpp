/*
 * Draws a right-aligned readout text in the style colours and, on request, a line exactly as wide
 * as the text along the bottom pixel row.
 */
#include "ui/header/DisplayLook.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace displaylook
{

juce::Font monospacedFont()
{
    return FontHolder::getInstance()->getTypeface("deja-vu-sans-mono");
}

void paint(juce::Graphics& g, juce::Component& display, const juce::String& text, const juce::Font& font,
           bool hovered, bool underlined, bool ellipsis)
{
    const auto w = display.getWidth();
    const auto h = display.getHeight();

    g.setFont(font);
    g.setColour(getStyleColour(hovered ? 6 : 5));
    g.drawText(text, 0, 0, w, h, juce::Justification::centredRight, ellipsis);

    if (underlined)
    {
        // Measured in the drawing font so that the line matches the text: 30 px of text in a
        // display 100 wide gives a line from 70 to 100.
        const auto t = font.getStringWidthFloat(text);
        g.setColour(getStyleColour(3));
        g.fillRect(static_cast<float>(w) - t, static_cast<float>(h - 1), t, 1.0f);
    }
}

} // namespace displaylook
