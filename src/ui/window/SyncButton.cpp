/*
 * Draws a text button whose fill depends on two things: the toggle state picks yellow or grey, and
 * any visual state other than normal picks the lighter shade of it.
 */
#include "ui/window/SyncButton.h"

SyncButton::SyncButton(const juce::String& buttonText, const juce::Font& buttonFont)
    : text(buttonText), font(buttonFont)
{
}

juce::Colour SyncButton::getFillColour() const
{
    const bool lit = getVisualState() != normal;
    if (getToggleState())
        return juce::Colour(lit ? 0xffffd310 : 0xffefc300);
    return juce::Colour(lit ? 0xffa0a0a0 : 0xff808880);
}

void SyncButton::paint(juce::Graphics& g)
{
    if (shouldDrawFocus())
        paintFocusBackground(g);

    // The lamp is inset by 2 pixels on each side. A button narrower or lower than 4 pixels would
    // leave a negative size, which is raised to 0.
    const auto area = getLocalBounds().toFloat().reduced(2.0f);
    g.setColour(getFillColour());
    g.fillRoundedRectangle(
        area.withWidth(juce::jmax(0.0f, area.getWidth())).withHeight(juce::jmax(0.0f, area.getHeight())),
        2.0f);

    g.setColour(juce::Colour(0xff080808));
    g.setFont(font);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
}
