#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

/**
    The built-in bank, parsed from its text on first use. A text that does not
    parse gives no root, and the next call tries again. Any thread.
*/
class FactoryPresets
{
public:
    explicit FactoryPresets(const juce::String& bankText);

    /** The bank's root, owned here; null when the text is empty or does not parse. */
    const juce::XmlElement* getRoot();

private:
    std::mutex lock;
    const juce::String text;
    std::unique_ptr<juce::XmlElement> root;

    JUCE_DECLARE_NON_COPYABLE(FactoryPresets)
};
