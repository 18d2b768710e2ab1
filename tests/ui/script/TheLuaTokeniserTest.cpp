/*
 * Runs the Lua tokeniser over short texts and checks where tokens end, which type they get and how
 * the colour scheme lists those types. tokensOf() loads a text into a JUCE code document and reads
 * it to the end, and the tests compare the pairs it returns.
 */
#include "ui/script/TheLuaTokeniser.h"

#include <gtest/gtest.h>

namespace
{

/** The tokens of a text as (type, text) pairs. */
std::vector<std::pair<int, std::string>> tokensOf(const juce::String& text)
{
    juce::CodeDocument document;
    document.replaceAllContent(text);
    TheLuaTokeniser tokeniser;
    juce::CodeDocument::Iterator source(document);
    std::vector<std::pair<int, std::string>> tokens;

    while (!source.isEOF())
    {
        // Skipped before the start is taken, so a token's text has no leading blanks.
        source.skipWhitespace();
        const auto start = source.getPosition();
        const int type = tokeniser.readNextToken(source);
        const auto end = source.getPosition();

        // After trailing blanks the source is at its end and the read consumes nothing; that empty
        // token is dropped.
        if (end > start)
            tokens.emplace_back(type, document
                                          .getTextBetween(juce::CodeDocument::Position(document, start),
                                                          juce::CodeDocument::Position(document, end))
                                          .toStdString());
    }

    return tokens;
}

} // namespace

TEST(TheLuaTokeniser, ALongBracketCommentRunsToItsCloseAndThenToTheLineEnd)
{
    // The closing bracket must have as many equals signs as the opening one, so "]]" does not end
    // a comment opened by "--[==[". After "]==]" the token still takes " more" and the newline,
    // which leaves x as the second token.
    const auto tokens = tokensOf("--[==[ a ]] b ]==] more\nx");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0],
              std::make_pair((int)TheLuaTokeniser::tokenComment, std::string("--[==[ a ]] b ]==] more\n")));
    EXPECT_EQ(tokens[1].first, TheLuaTokeniser::tokenIdentifier);

    const auto multiLine = tokensOf("--[[ one\ntwo ]] tail\ny");
    ASSERT_EQ(multiLine.size(), 2u);
    EXPECT_EQ(multiLine[0].first, TheLuaTokeniser::tokenComment);
    EXPECT_EQ(multiLine[1].second, "y");

    // A single bracket opens no long comment, so this one ends with its line.
    const auto line = tokensOf("--[ not long\nz");
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].second, "--[ not long\n");
}

TEST(TheLuaTokeniser, OnlyLuasKeywordsAreKeywords)
{
    // Each text must come out as exactly one token. "functional" shows that a keyword at the start
    // of a longer word does not count, and "@end" that the sign belongs to the word and stops it
    // being a keyword.
    const std::pair<const char*, int> cases[] = {
        {"function", TheLuaTokeniser::tokenKeyword},
        {"goto", TheLuaTokeniser::tokenIdentifier},
        {"functional", TheLuaTokeniser::tokenIdentifier},
        {"local", TheLuaTokeniser::tokenKeyword},
        {"elseif", TheLuaTokeniser::tokenKeyword},
        {"@end", TheLuaTokeniser::tokenIdentifier},
        {"x", TheLuaTokeniser::tokenIdentifier},
        {"42", TheLuaTokeniser::tokenInteger},
        {"1.5", TheLuaTokeniser::tokenFloat},
        {"'s'", TheLuaTokeniser::tokenString},
        {"(", TheLuaTokeniser::tokenBracket},
        {"==", TheLuaTokeniser::tokenOperator},
    };

    for (const auto& [text, type] : cases)
    {
        const auto tokens = tokensOf(text);
        ASSERT_EQ(tokens.size(), 1u) << text;
        EXPECT_EQ(tokens[0].first, type) << text;
    }
}

TEST(TheLuaTokeniser, TheSchemeNamesTheTenTokenTypes)
{
    TheLuaTokeniser tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    // The JUCE code editor uses a token's type as an index into this list, so the order of the
    // entries matters as well as their names.
    ASSERT_EQ(scheme.types.size(), 10);
    EXPECT_EQ(scheme.types[1].name, "Comment");
    EXPECT_EQ(scheme.types[2].colour, juce::Colour(0xffffb86c));
}
