#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The integer that stands for a key in the key records: the hash of the key's
    text description, modifiers included, so that two texts describing one key
    give one identity and Shift+A differs from A. 0 means no key.

    Any thread (pure functions).
*/
namespace keyIdentity
{

/** The identity of a key press the editor reports. */
inline int of(const juce::KeyPress& key)
{
    return key.getTextDescription().hashCode();
}

/** The identity of a key text as the key operators store it: 0 for an empty or unrecognised text. */
inline int ofDescription(const juce::String& text)
{
    const auto key = juce::KeyPress::createFromDescription(text);
    return key.getKeyCode() == 0 ? 0 : of(key);
}

} // namespace keyIdentity
