#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vm::detail
{

/** Token codes of the type-expression grammar; 0 ends the token stream. */
enum TypeToken
{
    ttEndOfStream = 0,
    ttEnd = 1,
    ttOr,
    ttAny,
    ttUndefined,
    ttSignal,
    ttBoolean,
    ttAutoBoolean,
    ttNonNegative,
    ttInteger,
    ttNonPositive,
    ttNegative,
    ttPositive,
    ttFloat,
    ttNumber,
    ttString,
    ttMap,
    ttTuple,
    ttNonEmpty,
    ttArray,
    ttLBracket,
    ttRBracket,
    ttLParen,
    ttRParen,
    ttComma
};

/**
    Cuts a type expression into tokens, one per call.

    Only space, tab and line feed separate tokens. A keyword is taken as soon as
    its last letter is read, so keywords need no blank between them and a
    longer word fails at the first letter after the keyword.
*/
class TypeExpressionScanner
{
public:
    explicit TypeExpressionScanner(const juce::String& text);

    /** Reads the next token's code (ttEnd at the end of the text, and again after
        it); false when the text there starts no token. */
    bool next(int& token);

    /** The token that failed: the character it began with, or two quote
        characters when it began with two. */
    juce::String getFailedText() const;

private:
    /** The next token's code, or -1. */
    int scan();

    std::string bytes;
    size_t position = 0;
    size_t failedStart = 0;
    size_t failedLength = 0;
};

} // namespace vm::detail
