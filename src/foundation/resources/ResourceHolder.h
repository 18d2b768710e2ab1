#pragma once

#include "foundation/resources/SharedResources.h"

#include <map>
#include <memory>
#include <mutex>

/** Decodes files of the shared resources once and keeps the results for the
    rest of the process.

    getResource returns the cached object (owned by the holder, read-only for
    the caller: it is shared between threads). The first request for a path
    decodes it under the holder's lock, so two threads asking at once decode
    it once; a decoding that fails is cached as null and not tried again. A
    missing file throws std::runtime_error out of getResource and caches
    nothing.
*/
template <typename T>
class ResourceHolder
{
public:
    virtual ~ResourceHolder() = default;

    const T* getResource(const juce::String& path)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = cache.find(path);

        if (found != cache.end())
            return found->second.get();

        auto* resources = source != nullptr ? source : SharedResources::getInstance();

        if (resources == nullptr)
            throw std::runtime_error("Could not find file " + path.toStdString());

        const auto file = resources->getFile(path);
        auto& slot = cache[path];
        slot = create(file.data, file.size);
        return slot.get();
    }

protected:
    /** Reads from the given resources, or from the singleton when null. */
    explicit ResourceHolder(SharedResources* sourceToUse = nullptr) : source(sourceToUse) {}

    /** Decodes a file's bytes; null when they do not decode. */
    virtual std::unique_ptr<T> create(const unsigned char* data, size_t size) = 0;

private:
    std::mutex lock;
    std::map<juce::String, std::unique_ptr<T>> cache;
    SharedResources* source;

    JUCE_DECLARE_NON_COPYABLE(ResourceHolder)
};
