#pragma once

#include "values/types/TypeMatcher.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vm
{

/**
    Compiles a type expression that the user typed, such as
    "integer or array[tuple(integer, float)]", into a matcher.

    An empty or blank text means "any". On failure the result is null and
    `error` is replaced by "unexpected symbol: " with the offending character
    and a line feed, or by "Syntax error" (also for nesting too deep);
    on success `error` is left as it was. Nothing is thrown for bad input.

    Message thread (any thread that may use the general heap).
*/
std::unique_ptr<TypeMatcher> parseTypeExpression(juce::String& error, const juce::String& text);

} // namespace vm
