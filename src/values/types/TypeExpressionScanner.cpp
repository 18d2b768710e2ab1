/*
 * Splits the UTF-8 bytes of the text into tokens by trying the one-character symbols first and
 * then the keyword table at the current position. A successful scan moves the position past the
 * token; a failed one records the range of the offending bytes for getFailedText.
 */
#include "values/types/TypeExpressionScanner.h"

#include "values/parsing/Utf8.h"

#include <cstring>

namespace vm::detail
{
namespace
{

struct Keyword
{
    const char* text;
    int token;
};

// No keyword is the beginning of another, so the first full match is the only one.
constexpr Keyword keywords[] = {
    {"or", ttOr},
    {"any", ttAny},
    {"undefined", ttUndefined},
    {"signal", ttSignal},
    {"boolean", ttBoolean},
    {"auto-boolean", ttAutoBoolean},
    {"nonnegative", ttNonNegative},
    {"integer", ttInteger},
    {"nonpositive", ttNonPositive},
    {"negative", ttNegative},
    {"positive", ttPositive},
    {"float", ttFloat},
    {"number", ttNumber},
    {"string", ttString},
    {"map", ttMap},
    {"tuple", ttTuple},
    {"nonempty", ttNonEmpty},
    {"array", ttArray},
};

bool isQuote(char c) noexcept
{
    return c == '"' || c == '\'';
}

} // namespace

TypeExpressionScanner::TypeExpressionScanner(const juce::String& text) : bytes(text.toStdString()) {}

// On failure `token` receives -1, so it must not be handed to the parser.
bool TypeExpressionScanner::next(int& token)
{
    token = scan();
    return token >= 0;
}

int TypeExpressionScanner::scan()
{
    while (position < bytes.size() &&
           (bytes[position] == ' ' || bytes[position] == '\t' || bytes[position] == '\n'))
        ++position;

    if (position >= bytes.size())
        return ttEnd;

    auto c = bytes[position];

    switch (c)
    {
    case '[':
        ++position;
        return ttLBracket;
    case ']':
        ++position;
        return ttRBracket;
    case '(':
        ++position;
        return ttLParen;
    case ')':
        ++position;
        return ttRParen;
    case ',':
        ++position;
        return ttComma;
    default:
        break;
    }

    auto rest = bytes.size() - position;

    // The comparison is case-sensitive and checks nothing after the keyword: "integerfloat" gives
    // two tokens, and "integers" gives ttInteger and then fails at "s".
    for (auto& k : keywords)
    {
        auto length = std::strlen(k.text);

        if (length <= rest && bytes.compare(position, length, k.text) == 0)
        {
            position += length;
            return k.token;
        }
    }

    // The position stays where it is, so a further call fails at the same place.
    failedStart = position;

    if (isQuote(c) && rest >= 2 && isQuote(bytes[position + 1]))
        failedLength = 2;
    else
        failedLength = std::min(rest, utf8SequenceLength(static_cast<unsigned char>(c)));

    return -1;
}

// Meaningful after next has returned false; until then start and length are 0 and the text is
// empty. The length is capped at the bytes left, so a cut-off UTF-8 sequence is not read past the
// end.
juce::String TypeExpressionScanner::getFailedText() const
{
    return juce::String::fromUTF8(bytes.data() + failedStart, static_cast<int>(failedLength));
}

} // namespace vm::detail
