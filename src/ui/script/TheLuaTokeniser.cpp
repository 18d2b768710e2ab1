/*
 * Splits Lua text into coloured tokens for a JUCE code editor, one token per call of
 * readNextToken(). A call skips white space, peeks at one character and picks its branch by it;
 * words go on to parseIdentifier(), which consults the keyword lists, and a double hyphen leads to
 * skipComment(). The iterator is the only state carried from call to call, so a branch has to
 * consume what it reports or the scan would stand still. The number returned also selects the
 * colour, by its position in the scheme built at the end.
 */
#include "ui/script/TheLuaTokeniser.h"

namespace
{

using Functions = juce::CppTokeniserFunctions;

// Picks one null-terminated list by length, so a word is compared with a few candidates at most.
// `length` has to be the token's own: "end" passed with 4 would be sought among "then", "true" and
// "else" and missed. Case matters, so "End" is no keyword.
bool isKeywordOfLength(const juce::String& token, int length)
{
    static const char* const two[] = {"if", "or", "in", "do", nullptr};
    static const char* const three[] = {"and", "end", "for", "nil", "not", nullptr};
    static const char* const four[] = {"then", "true", "else", nullptr};
    static const char* const five[] = {"false", "local", "until", "while", "break", nullptr};
    static const char* const six[] = {"repeat", "return", "elseif", nullptr};
    static const char* const longer[] = {"function", nullptr};

    const char* const* list = nullptr;

    switch (length)
    {
    case 2:
        list = two;
        break;
    case 3:
        list = three;
        break;
    case 4:
        list = four;
        break;
    case 5:
        list = five;
        break;
    case 6:
        list = six;
        break;
    default:
        if (length < 2 || length > 16)
            return false;

        // Lengths 7 to 16 all land here, though only a word of 8 letters can match.
        list = longer;
        break;
    }

    for (int i = 0; list[i] != nullptr; ++i)
        if (token == list[i])
            return true;

    return false;
}

int parseIdentifier(juce::CodeDocument::Iterator& source)
{
    juce::String token;
    int length = 0;

    while (Functions::isIdentifierBody(source.peekNextChar()))
    {
        const auto c = source.nextChar();

        // The text stops growing at 20 characters while `length` counts on. A word of 25
        // characters is thus known to be too long for a lookup, and one of up to 16 is complete in
        // `token`, so the cut cannot produce a false keyword.
        if (length < 20)
            token += juce::String::charToString(c);

        ++length;
    }

    return length > 1 && length <= 16 && isKeywordOfLength(token, length) ? TheLuaTokeniser::tokenKeyword
                                                                          : TheLuaTokeniser::tokenIdentifier;
}

/** After the two hyphens: a long-bracket comment to its close, then always to the end of the line. */
int skipComment(juce::CodeDocument::Iterator& source)
{
    if (source.peekNextChar() == '[')
    {
        source.skip();
        int level = 0;

        while (source.peekNextChar() == '=')
        {
            source.skip();
            ++level;
        }

        // Without the second bracket, as in "--[=x", this is a plain line comment and just the
        // rest of the line is taken.
        if (source.peekNextChar() == '[')
        {
            source.skip();

            // A comment that is never closed runs to the end of the document.
            while (!source.isEOF())
            {
                if (source.nextChar() != ']')
                    continue;

                int closing = 0;

                while (closing < level && source.peekNextChar() == '=')
                {
                    source.skip();
                    ++closing;
                }

                // The character that spoils a match is only peeked at, so it can start the next
                // attempt: at level 2, "]=]==]" fails at the second bracket and then closes from
                // that same bracket.
                if (closing == level && source.peekNextChar() == ']')
                {
                    source.skip();
                    break;
                }
            }
        }
    }

    source.skipToEndOfLine();
    return TheLuaTokeniser::tokenComment;
}

} // namespace

bool TheLuaTokeniser::isKeyword(const juce::String& identifier)
{
    return isKeywordOfLength(identifier, identifier.length());
}

int TheLuaTokeniser::readNextToken(juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();
    const auto first = source.peekNextChar();

    switch (first)
    {
    // peekNextChar() gives 0 at the end of the text; nothing is left to consume.
    case 0:
        break;

    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case '.':
    {
        // The result is handed on unchanged, so the TokenType values for integer (5) and float (6)
        // have to stay equal to those of JUCE's C++ tokeniser.
        const int result = Functions::parseNumber(source);

        if (result == tokenError)
        {
            // parseNumber() puts the iterator back when it finds no number, so one character is
            // skipped here to keep the scan moving. ".." comes out as two punctuation tokens.
            source.skip();

            if (first == '.')
                return tokenPunctuation;
        }

        return result;
    }

    case ',':
    case ';':
    case ':':
        source.skip();
        return tokenPunctuation;

    case '(':
    case ')':
    case '{':
    case '}':
    case '[':
    case ']':
        source.skip();
        return tokenBracket;

    case '"':
    case '\'':
        Functions::skipQuotedString(source);
        return tokenString;

    case '+':
        source.skip();
        Functions::skipIfNextCharMatches(source, '+', '=');
        return tokenOperator;

    case '-':
    {
        source.skip();
        const int result = Functions::parseNumber(source);

        if (source.peekNextChar() == '-')
        {
            source.skip();
            return skipComment(source);
        }

        // With no number behind it the minus is an operator, and "-=" is one token. Otherwise the
        // sign belongs to the number: "-5" is a single integer token.
        if (result == tokenError)
        {
            Functions::skipIfNextCharMatches(source, '-', '=');
            return tokenOperator;
        }

        return result;
    }

    case '*':
    case '%':
    case '=':
    case '!':
        source.skip();
        Functions::skipIfNextCharMatches(source, '=');
        return tokenOperator;

    case '?':
    case '~':
        source.skip();
        return tokenOperator;

    case '<':
    case '>':
    case '|':
    case '&':
    case '^':
        // Doubling is tried before '=', so ">>", ">=" and ">>=" each become one token.
        source.skip();
        Functions::skipIfNextCharMatches(source, first);
        Functions::skipIfNextCharMatches(source, '=');
        return tokenOperator;

    default:
        if (Functions::isIdentifierStart(first))
            return parseIdentifier(source);

        // An unknown character is consumed as an error token of its own; otherwise the next call
        // would meet it again.
        source.skip();
        break;
    }

    return tokenError;
}

juce::CodeEditorComponent::ColourScheme TheLuaTokeniser::getDefaultColourScheme()
{
    struct Entry
    {
        const char* name;
        juce::uint32 colour;
    };

    // The editor looks colours up by position, so the entries have to follow the order of
    // TokenType: tokenKeyword is 2 and takes the third entry. The colours are ARGB with full
    // alpha.
    static const Entry entries[] = {{"Error", 0xffff5555},      {"Comment", 0xff6272a4},
                                    {"Keyword", 0xffffb86c},    {"Operator", 0xffff5555},
                                    {"Identifier", 0xfff8f8f2}, {"Integer", 0xfff8f8f2},
                                    {"Float", 0xfff8f8f2},      {"String", 0xfff8f8f2},
                                    {"Bracket", 0xffff79c6},    {"Punctuation", 0xffff79c6}};

    juce::CodeEditorComponent::ColourScheme scheme;

    for (const auto& entry : entries)
        scheme.set(entry.name, juce::Colour(entry.colour));

    return scheme;
}
