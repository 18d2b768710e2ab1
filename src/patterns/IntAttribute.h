#pragma once

#include <juce_core/juce_core.h>

namespace pattern
{

/**
    An integer attribute of a document element, read as the XML library reads
    it (leading blanks and a minus sign allowed, digits up to the first other
    character, no digits give 0) except that a value beyond the range of int
    pins at its end instead of wrapping. `fallback` when the attribute is
    missing. Any thread that owns the element.
*/
int readIntAttribute(const juce::XmlElement& element, const juce::Identifier& name, int fallback);

} // namespace pattern
