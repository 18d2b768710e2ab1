/*
 * Paints the buttons of the option rows from the state their base classes hold: each paint() asks
 * for the visual state, the selected or toggled state and the focus, and picks its colours from
 * those. The two pill kinds share the helpers for fill, lit colour and focus outline. Only the
 * creator button sizes itself, from its text; the others draw in the bounds they are given.
 */
#include "ui/pages/mixer/PluginsBrowserFilterButtons.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
const juce::Colour onFill(0xffefc300), onFillLit(0xffffd310);
const juce::Colour offFill(0xff808080), offFillOver(0xff888888), offFillPressed(0xff909090);
const juce::Colour pillText(0xff101010);

juce::Font smallBoldFont()
{
    return FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-2));
}

// Uses only the size of the bounds and draws from the origin, so callers pass local bounds. A
// height of 22 gives a pill 16 high with radius 8, hence fully round ends.
void fillPill(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour)
{
    const float h = static_cast<float>(bounds.getHeight());
    const float w = static_cast<float>(bounds.getWidth());
    g.setColour(colour);
    g.fillRoundedRectangle(3.0f, 3.0f, juce::jmax(w - 6.0f, 0.0f), juce::jmax(h - 6.0f, 0.0f),
                           (h - 6.0f) / 2.0f);
}

void outlineFocus(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const float h = static_cast<float>(bounds.getHeight());
    const float w = static_cast<float>(bounds.getWidth());
    g.setColour(getStyleColour(4));
    // The 2-pixel stroke is centred 1.5 pixels in, so it covers 0.5 to 2.5 and stays outside the
    // pill, which starts at 3.
    g.drawRoundedRectangle(1.5f, 1.5f, w - 3.0f, h - 3.0f, (h - 2.0f) / 2.0f, 2.0f);
}

juce::Colour onColour(int visualState)
{
    return visualState == mivo::Button::normal ? onFill : onFillLit;
}
} // namespace

PluginsBrowser::FilterPanel::GroupButton::GroupButton(const juce::String& textToUse, int buttonId)
    : RadioButton(groupRadioId, buttonId), text(textToUse), font(FontHolder::getInstance()->getDefaultFont())
{
}

void PluginsBrowser::FilterPanel::GroupButton::paint(juce::Graphics& g)
{
    const int state = getVisualState();
    juce::Colour colour = getStyleColour(7);
    // Selection comes before hover and press, so a selected button keeps its colour under the
    // mouse.
    if (isSelected())
        colour = getStyleColour(5);
    else if (state == over)
        colour = juce::Colour(0xffa8a8a8);
    else if (state == pressed)
        colour = getStyleColour(8);
    g.setColour(colour);
    g.setFont(font);
    g.drawText(text, getLocalBounds(), juce::Justification::centredRight, false);
    // The focus bar takes the same 3 pixels as the selection bar and replaces it while focus is
    // drawn.
    if (shouldDrawFocus())
    {
        g.setColour(getStyleColour(3));
        g.fillRect(0, 1, 3, getHeight() - 2);
    }
    else if (isSelected())
    {
        g.setColour(getStyleColour(4));
        g.fillRect(0, 1, 3, getHeight() - 2);
    }
}

PluginsBrowser::FilterPanel::FilterButton::FilterButton(const juce::String& textToUse)
    : text(textToUse), font(smallBoldFont())
{
}

void PluginsBrowser::FilterPanel::FilterButton::paint(juce::Graphics& g)
{
    const int state = getVisualState();
    juce::Colour fill = onColour(state);
    if (!getToggleState())
        fill = state == over ? offFillOver : state == pressed ? offFillPressed : offFill;
    fillPill(g, getLocalBounds(), fill);
    g.setColour(pillText);
    g.setFont(font);
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
    if (shouldDrawFocus())
        outlineFocus(g, getLocalBounds());
}

PluginsBrowser::FilterPanel::CreatorButton::CreatorButton() : font(smallBoldFont()) {}

void PluginsBrowser::FilterPanel::CreatorButton::setText(const juce::String& newText)
{
    text = newText;
    // A text 40 pixels wide makes a button 72 wide. The repaint below is needed because a new text
    // of equal width leaves the size, and so the picture, unchanged.
    setSize(font.getStringWidth(text) + extraWidth, height);
    repaint();
}

void PluginsBrowser::FilterPanel::CreatorButton::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    fillPill(g, getLocalBounds(), onColour(getVisualState()));
    g.setColour(pillText);
    g.setFont(font);
    // The text starts at 8 and, at the width setText() gives, ends 24 before the right edge. The
    // triangle starts 16 before it, leaving a gap of 8.
    g.drawText(text, juce::jmin(w, 8), 0, juce::jmax(w - 8, 0), h, juce::Justification::centredLeft, false);
    juce::Path triangle;
    triangle.addTriangle(0.0f, 0.0f, 6.0f, 3.0f, 0.0f, 6.0f);
    g.fillPath(triangle, juce::AffineTransform::translation(static_cast<float>(w - 16), 8.5f));
    if (shouldDrawFocus())
        outlineFocus(g, getLocalBounds());
}
