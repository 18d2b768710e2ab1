#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A wrapped block of text that sizes itself to the text for a given width. */
class Paragraph : public juce::Component
{
public:
    Paragraph();

    /** Stores the text only: follow it with fitToWidth. */
    void setText(const juce::String& text) { this->text = text; }
    /** Lays the text out for that width, resizes to its whole-pixel extent and repaints. */
    void fitToWidth(int width);
    /** Stores and repaints when it differs. */
    void setColour(juce::Colour colour);

    void paint(juce::Graphics&) override;

private:
    juce::String text;
    juce::Font font;
    juce::Colour colour;
    juce::GlyphArrangement glyphs;
};

/**
    A rounded text badge drawn inside another component's paint: the text with
    half the badge height of room on each side. A plain value; message thread
    (uses the UI font).
*/
class PillLabel
{
public:
    PillLabel();

    void setText(const juce::String& newText) { text = newText; }
    void setTextColour(juce::Colour colour) { textColour = colour; }
    void setBackgroundColour(juce::Colour colour) { backgroundColour = colour; }

    /** Font height + 2. */
    float getHeight() const;
    /** Text width + font height + 2. */
    float getWidth() const;

    /** Draws the badge with its top-left corner at (x, y). */
    void draw(juce::Graphics&, int x, float y) const;

private:
    juce::String text;
    juce::Font font;
    juce::Colour textColour;
    juce::Colour backgroundColour;
};

/** A blue rounded badge with white text, 12 × scale right of and 8 × scale
    below the image's corner, to trail the pointer while something is dragged.
*/
juce::Image makeBadgeImage(const juce::String& text, float scale);
