#include "values/literals/ValueLiteral.h"

#include "values/literals/ValueLiteralParser.h"
#include "values/literals/ValueLiteralScanner.h"

#include <locale.h>

namespace vm
{
namespace
{

/** Puts the calling thread under the "C" locale for the lifetime of the object. */
class ScopedCLocale
{
public:
    ScopedCLocale() noexcept
        : cLocale(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))),
          previous(cLocale != static_cast<locale_t>(nullptr) ? uselocale(cLocale)
                                                             : static_cast<locale_t>(nullptr))
    {
    }

    ~ScopedCLocale()
    {
        if (cLocale != static_cast<locale_t>(nullptr))
        {
            uselocale(previous);
            freelocale(cLocale);
        }
    }

    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t cLocale;
    locale_t previous;
};

} // namespace

bool parseValue(ParseResult& result, const juce::String& text)
{
    ScopedCLocale cLocale;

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
