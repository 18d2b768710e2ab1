/*
 * Grows the kept front and back by one character in turn, front first, and returns the last
 * candidate that fits: "abcdef" tries "a...", "a...f", "ab...f" and so on.
 */
#include "foundation/text/ElideMiddle.h"

juce::String elideMiddle(const juce::String& text, const juce::Font& font, float maximumWidth)
{
    juce::String best;
    int front = 0;
    int back = text.length();
    bool frontMoves = true;

    for (;;)
    {
        if (frontMoves)
            ++front;
        else
            --back;

        frontMoves = !frontMoves;

        if (front >= back)
            return text;

        auto candidate = text.substring(0, front) + "..." + text.substring(back);

        if (font.getStringWidthFloat(candidate) > maximumWidth)
            return best;

        best = std::move(candidate);
    }
}
