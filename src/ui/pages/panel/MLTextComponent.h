#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel
{

/**
    A multi-line text that only displays: laid out from x 4 with its first
    baseline at the font's ascent + 4, wrapped at the width − 8, over the edit
    backdrop while its page is in edit mode. Message thread.
*/
class MLTextComponent : public juce::Component
{
public:
    struct Content
    {
        juce::String text;
        float fontSize = 12.0f;
        int fontStyle = 1;
        bool editMode = false;
        juce::Colour textColour;
    };

    /** Lays the text out again only when the text, size or style changed; always repaints. */
    void setContent(const Content& newContent);
    const Content& getContent() const noexcept { return content; }
    const juce::GlyphArrangement& getGlyphs() const noexcept { return glyphs; }
    /** How often the text was laid out: colour and edit-mode changes keep the layout. */
    int getLayoutCount() const noexcept { return layouts; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void layOut();

    Content content;
    juce::GlyphArrangement glyphs;
    int layouts = 0;
};

} // namespace panel
