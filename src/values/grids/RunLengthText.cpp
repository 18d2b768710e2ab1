#include "values/grids/RunLengthText.h"

#include "foundation/text/TextHelpers.h"

#include <charconv>
#include <cmath>

namespace runlength
{

int formatValue(double value, char* buffer, int size) noexcept
{
    if (size <= 0)
        return 0;

    // to_chars with a precision is %g under the "C" convention, and never touches the locale or the heap.
    // Six digits first, so that the usual short values keep their text; more only when six would lose the
    // value, up to the seventeen that always read back to the same double.
    int length = 0;

    for (int precision = 6; precision <= 17; ++precision)
    {
        auto result = std::to_chars(buffer, buffer + size - 1, value, std::chars_format::general, precision);
        if (result.ec != std::errc())
            break;

        length = static_cast<int>(result.ptr - buffer);

        if (!std::isfinite(value))
            break;

        double readBack = 0.0;
        auto read = std::from_chars(buffer, result.ptr, readBack);
        if (read.ec == std::errc() && readBack == value)
            break;
    }

    buffer[length] = 0;
    return length;
}

juce::String formatValue(double value)
{
    char text[48];
    auto length = formatValue(value, text, static_cast<int>(sizeof(text)));
    return juce::String(text, static_cast<size_t>(length));
}

juce::StringArray splitQuoted(const juce::String& text, juce::juce_wchar delimiter)
{
    juce::StringArray parts;

    if (text.isEmpty())
        return parts;

    auto p = text.getCharPointer();
    auto partStart = p;
    juce::juce_wchar openQuote = 0;

    for (;;)
    {
        auto here = p;
        auto c = p.getAndAdvance();

        if (c == 0 || (c == delimiter && openQuote == 0))
        {
            parts.add(juce::String(partStart, here));

            if (c == 0)
                break;

            partStart = p;
        }
        else if (c == '"' || c == '\'')
        {
            if (openQuote == 0)
                openQuote = c;
            else if (openQuote == c)
                openQuote = 0;
        }
    }

    return parts;
}

std::optional<Run> parseRun(const juce::String& token)
{
    if (!token.containsChar(':'))
        return Run{1, token};

    auto parts = splitQuoted(token, ':');
    if (parts.size() != 2)
        return std::nullopt;

    return Run{text::parseInt(parts[0]).value_or(0), parts[1]};
}

double parseValue(const juce::String& text)
{
    return text::parseDouble(text).value_or(0.0);
}

} // namespace runlength
