/*
 * Parses the bank text at the first request, under a lock, and hands the same tree to later
 * callers.
 */
#include "core/presets/FactoryPresets.h"

#include "foundation/files/OutsideXml.h"

FactoryPresets::FactoryPresets(const juce::String& bankText) : text(bankText) {}

const juce::XmlElement* FactoryPresets::getRoot()
{
    const std::lock_guard<std::mutex> guard(lock);

    if (root == nullptr && text.isNotEmpty())
        root = xml::parseOutsideDocument(text);

    return root.get();
}
