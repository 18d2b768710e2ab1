#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace vm::detail
{

/** Token codes of the value-literal grammar; 0 ends the token stream. */
enum LiteralToken
{
    ltEndOfStream = 0,
    ltEnd = 1,
    ltBoolean,
    ltString,
    ltUndefined,
    ltSignal,
    ltHexadecimal,
    ltInteger,
    ltFloat,
    ltPlaceholder,
    ltLBracket,
    ltRBracket,
    ltLParen,
    ltRParen,
    ltLBrace,
    ltRBrace,
    ltComma,
    ltColon
};

/** One token and its value (which field holds it depends on the code). */
struct LiteralTokenValue
{
    int code = ltEnd;
    bool boolean = false;
    std::int64_t integer = 0; // integer and hexadecimal tokens
    double number = 0.0;      // float tokens
    std::int32_t index = 0;   // placeholders
    std::string bytes;        // strings, unescaped
};

/**
    Cuts a value literal into tokens, one per call.

    Tab, line feed, carriage return and space separate tokens. Keywords are
    lower case. Numbers have no exponent form and no bare point. Floats are
    read with strtod, so the caller puts the thread under the "C" locale.
*/
class ValueLiteralScanner
{
public:
    explicit ValueLiteralScanner(const juce::String& text);

    /** Reads the next token into `token` (ltEnd at the end of the text, and
        again after it); false when the text there makes no token. */
    bool next(LiteralTokenValue& token);

    /** The failed token as far as it was read (cut short when very long). */
    juce::String getFailedText() const;

private:
    bool failAt(size_t start, size_t failingChar);
    bool failSpan(size_t start, size_t end);
    bool scanNumber(LiteralTokenValue& token);
    bool scanString(LiteralTokenValue& token);
    bool scanKeyword(LiteralTokenValue& token);
    bool scanPlaceholder(LiteralTokenValue& token);

    bool atEnd(size_t p) const noexcept { return p >= bytes.size(); }
    char at(size_t p) const noexcept { return p < bytes.size() ? bytes[p] : '\0'; }

    std::string bytes;
    size_t position = 0;
    size_t failedStart = 0;
    size_t failedEnd = 0;
};

} // namespace vm::detail
