/*
 * Wraps one key press, fixed at construction, and derives the description and the match from it.
 */
#include "mappings/sources/KeyPressSource.h"

namespace controller
{

KeyPressSource::KeyPressSource(const Tag& tag, const juce::KeyPress& k) : Source(tag), key(k) {}

juce::String KeyPressSource::getDescription(bool full) const
{
    const auto description = key.getTextDescription();
    return full ? "Key " + description : description;
}

bool KeyPressSource::matchesKey(const juce::KeyPress& other) const
{
    // JUCE compares the modifiers too, so a stored Ctrl+S does not match a plain S.
    return key == other;
}

} // namespace controller
