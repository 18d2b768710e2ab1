/*
 * Runs one scanner and one parser over a text and stores the outcome in the caller's result.
 */
#include "values/literals/ValueLiteral.h"

#include "foundation/text/ScopedCLocale.h"

#include "values/literals/ValueLiteralParser.h"
#include "values/literals/ValueLiteralScanner.h"

namespace vm
{

bool parseValue(ParseResult& result, const juce::String& text)
{
    // The literal's numbers are read through the C library.
    ::text::ScopedCLocale cLocale(::text::ScopedCLocale::Categories::all);

    // Clearing first keeps the tree or error of an earlier parse out of a reused result.
    result.root.reset();
    result.error = {};

    detail::ValueLiteralScanner scanner(text);
    detail::ValueLiteralParser parser;
    detail::LiteralTokenValue token;

    if (!parser.readFrom(scanner, token, "syntax error", result.error))
        return false;

    result.root = parser.takeResult();
    return true;
}

} // namespace vm
