#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    Colours Lua in the script editor. Scans as JUCE's Lua tokeniser does, except
    that a comment opened with a long bracket ("--[[", "--[==[") runs to its
    matching close and then to the end of that line, and that "function" is the
    only keyword longer than six characters.
*/
class TheLuaTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        tokenError = 0,
        tokenComment,
        tokenKeyword,
        tokenOperator,
        tokenIdentifier,
        tokenInteger,
        tokenFloat,
        tokenString,
        tokenBracket,
        tokenPunctuation
    };

    int readNextToken(juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** Whether an identifier is a keyword. */
    static bool isKeyword(const juce::String& identifier);
};
