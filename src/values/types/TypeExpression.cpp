/*
 * Turns the text of a type expression into a matcher: the parser pulls tokens from the scanner,
 * and the accepted tree then creates the result.
 */
#include "values/types/TypeExpression.h"

#include "values/types/TypeExpressionParser.h"
#include "values/types/TypeExpressionScanner.h"

namespace vm
{

std::unique_ptr<TypeMatcher> parseTypeExpression(juce::String& error, const juce::String& text)
{
    detail::TypeExpressionScanner scanner(text);
    detail::TypeExpressionParser parser;
    int token = 0;

    if (!parser.readFrom(scanner, token, "Syntax error", error))
        return nullptr;

    auto tree = parser.takeResult();

    // An accepted parse can still carry no tree, which is reported as a syntax error.
    if (tree == nullptr)
    {
        error = "Syntax error";
        return nullptr;
    }

    return tree->createMatcher();
}

} // namespace vm
