#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace testsupport
{

/** Parses a file of the test program's data folder; a file that does not parse fails the test and gives null.
 */
inline std::unique_ptr<juce::XmlElement> readFixture(const char* name)
{
    auto xml = juce::XmlDocument::parse(juce::File(TAV_TEST_DATA_DIR).getChildFile(name));
    if (xml == nullptr)
        ADD_FAILURE() << "fixture " << name << " does not parse";
    return xml;
}

/** Parses XML written in a test; text that does not parse fails the test and gives null. */
inline std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    auto xml = juce::XmlDocument::parse(text);
    if (xml == nullptr)
        ADD_FAILURE() << "test XML does not parse: " << text;
    return xml;
}

} // namespace testsupport
