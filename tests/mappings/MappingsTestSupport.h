#pragma once

#include "support/FakePatch.h"
#include "values/Attribute.h"
#include "values/AttributeOwner.h"
#include "values/PatchLookup.h"
#include "values/PersistableAttribute.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace mappingstest
{

/** Counts notifications of the attribute it is added to. */
struct CountingNotifier : Attribute::Notifier
{
    explicit CountingNotifier(int& c) : count(c) {}
    void notify(Attribute&) override { ++count; }
    int& count;
};

using ::FakeOperator;
using ::FakePatch;

inline std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    return juce::parseXML(juce::String(text));
}

} // namespace mappingstest
