#include "values/types/TypeExpression.h"

#include "values/types/TypeExpressionParser.h"
#include "values/types/TypeExpressionScanner.h"

namespace vm
{

std::unique_ptr<TypeMatcher> parseTypeExpression(juce::String& error, const juce::String& text)
{
    detail::TypeExpressionScanner scanner(text);
    detail::TypeExpressionParser parser;

    for (;;)
    {
        auto token = scanner.next();

        if (token < 0)
        {
            error = "unexpected symbol: " + scanner.getFailedText() + "\n";
            return nullptr;
        }

        parser.feed(token);

        if (parser.hasFailed())
        {
            error = "Syntax error";
            return nullptr;
        }

        if (token == detail::ttEnd)
            break;
    }

    parser.feed(detail::ttEndOfStream);
    auto tree = parser.takeResult();

    if (tree == nullptr)
    {
        error = "Syntax error";
        return nullptr;
    }

    return tree->createMatcher();
}

} // namespace vm
