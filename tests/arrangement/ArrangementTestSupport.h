#pragma once

#include "foundation/Broadcaster.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace arrangeTest
{

inline std::unique_ptr<juce::XmlElement> readFixture(const char* name)
{
    auto xml = juce::XmlDocument::parse(juce::File(TAV_TEST_DATA_DIR).getChildFile(name));
    if (xml == nullptr)
        ADD_FAILURE() << "fixture " << name << " does not parse";
    return xml;
}

inline std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    auto xml = juce::XmlDocument::parse(text);
    if (xml == nullptr)
        ADD_FAILURE() << "test XML does not parse: " << text;
    return xml;
}

struct BroadcastCounter : Broadcaster::Listener
{
    explicit BroadcastCounter(Broadcaster& b) : broadcaster(b) { broadcaster.addListener(this); }
    ~BroadcastCounter() override { broadcaster.removeListener(this); }
    void broadcasterChanged(Broadcaster&) override { ++count; }

    Broadcaster& broadcaster;
    int count = 0;
};

} // namespace arrangeTest
