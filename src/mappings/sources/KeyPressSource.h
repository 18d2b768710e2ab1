#pragma once

#include "mappings/base/Source.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace controller
{

/**
    A key of the computer keyboard with its modifiers: boolean, true while held.
    Made by KeySourceProvider; the editor reports keys on the message thread.
*/
class KeyPressSource : public Source
{
public:
    KeyPressSource(const Tag& tag, const juce::KeyPress& key);

    /** "Key " + the key's description in full, the description alone short. */
    juce::String getDescription(bool full) const override;
    SourceKind getKind() const override { return SourceKind::boolean; }

    /** Message thread: juce::KeyPress equality with the stored key. */
    bool matchesKey(const juce::KeyPress& key) const override;

    const juce::KeyPress& getKeyPress() const noexcept { return key; }

private:
    const juce::KeyPress key;
};

} // namespace controller
