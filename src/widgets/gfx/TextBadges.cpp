/*
 * Lays out and draws small pieces of text: wrapped paragraphs, pill-shaped labels and badge
 * images. Paragraph caches its glyphs in fitToWidth and paint only draws them, so new text or a
 * new width needs another fitToWidth call.
 */
#include "widgets/gfx/TextBadges.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <cmath>

Paragraph::Paragraph() : font(regularFont()), colour(getStyleColour(5)) {}

void Paragraph::fitToWidth(int width)
{
    glyphs.clear();
    // The baseline sits one ascent down, so the first line's top is at 0.
    glyphs.addJustifiedText(font, text, 0.0f, font.getAscent(), (float)width, juce::Justification::left,
                            0.0f);
    const auto box = glyphs.getBoundingBox(0, -1, true);
    // Rounded up so that a fractional edge is not cut off.
    setSize((int)std::ceil(box.getWidth()), (int)std::ceil(box.getHeight()));
    repaint();
}

void Paragraph::setColour(juce::Colour newColour)
{
    if (newColour == colour)
        return;

    colour = newColour;
    repaint();
}

void Paragraph::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.setFont(font);
    glyphs.draw(g);
}

PillLabel::PillLabel() : font(regularFont(-2)) {}

float PillLabel::getHeight() const
{
    return font.getHeight() + 2.0f;
}

// A text 40 wide in a font 14 high gives 56: the pill is 16 high, and each round end takes 8.
float PillLabel::getWidth() const
{
    return font.getStringWidthFloat(text) + font.getHeight() + 2.0f;
}

// The size computed here must match getWidth and getHeight, which callers can use for layout.
void PillLabel::draw(juce::Graphics& g, int x, float y) const
{
    const auto h = font.getHeight();
    const auto w = font.getStringWidthFloat(text);

    g.setColour(backgroundColour);
    g.fillRoundedRectangle((float)x, y, w + h + 2.0f, h + 2.0f, (h + 2.0f) / 2.0f);

    g.setColour(textColour);
    g.setFont(font);
    g.drawText(text, juce::Rectangle<float>((float)x + (h + 2.0f) / 2.0f, y, w + h + 2.0f, h + 2.0f),
               juce::Justification::centredLeft, false);
}

juce::Image makeBadgeImage(const juce::String& text, float scale)
{
    const auto font = boldFont().withHeight(fontSizeForStep(2) * scale);
    const int badgeH = (int)(std::ceil(font.getHeight()) + 4.0f * scale);
    const int badgeW = badgeH + font.getStringWidth(text);

    // At scale 1, a badge of 52 by 22 gives an image of 64 by 30, with the badge flush to the
    // right and bottom edges and a transparent margin at the left and top.
    juce::Image image(juce::Image::ARGB, (int)((float)badgeW + 12.0f * scale),
                      (int)((float)badgeH + 8.0f * scale), true);
    juce::Graphics g(image);

    g.setColour(juce::Colour(0xff1e88e5));
    g.fillRoundedRectangle(12.0f * scale, 8.0f * scale, (float)badgeW, (float)badgeH, (float)badgeH / 2.0f);

    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText(text, juce::Rectangle<int>((int)(12.0f * scale), (int)(8.0f * scale), badgeW, badgeH),
               juce::Justification::centred, false);
    return image;
}
