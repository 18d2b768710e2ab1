/*
 * Turns resource bytes into cached strings: getResource in the base class finds the file and calls
 * create on the first request for its path.
 */
#include "foundation/resources/StringResourceHolder.h"

#include "foundation/memory/LazyInstance.h"

namespace
{
LazyInstance<StringResourceHolder> instance;
}

StringResourceHolder* StringResourceHolder::getInstance()
{
    return instance.get([] { return new StringResourceHolder(); });
}

StringResourceHolder::StringResourceHolder(SharedResources* source) : ResourceHolder(source) {}

StringResourceHolder::~StringResourceHolder()
{
    instance.clear(this);
}

std::unique_ptr<juce::String> StringResourceHolder::create(const unsigned char* data, size_t size)
{
    // The length is passed along because the bytes lie inside a package with no terminator of
    // their own. This never returns null, so an empty file is cached as an empty string.
    return std::make_unique<juce::String>(
        juce::String::fromUTF8(reinterpret_cast<const char*>(data), (int)size));
}
