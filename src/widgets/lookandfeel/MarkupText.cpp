/*
 * Splits the text into lines, picks each line's font from its leading marker and lays out the
 * joined result.
 */
#include "widgets/lookandfeel/MarkupText.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"

void layoutMarkupText(juce::TextLayout& out, const juce::String& text, juce::Colour colour)
{
    struct Marker
    {
        const char* text;
        int length;
        bool bold;
        int step;
    };

    static const Marker markers[] = {
        {"%BOLD%", 6, true, 1}, {"%NORMAL%", 8, false, 0}, {"%SMALL%", 7, true, -3}};

    juce::StringArray lines;
    lines.addTokens(text, "\r\n", "\"");

    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::left);

    for (auto line : lines)
    {
        auto font = regularFont();

        for (const auto& marker : markers)
        {
            // Only one marker is taken off a line: "%BOLD%%SMALL%x" is set bold and shows
            // "%SMALL%x".
            if (line.startsWith(marker.text))
            {
                line = line.substring(marker.length);
                font = marker.bold ? boldFont(marker.step) : regularFont(marker.step);
                break;
            }
        }

        attributed.append(line + "\n", font, colour);
    }

    out.createLayout(attributed, 400.0f);
}
