/*
 * Turns a JSON help text into a map from module type number to text and shares one instance of it
 * across the process. Once that instance is published, getInstance reads it without locking;
 * before that it builds it under a lock from the bundled resource. The constructor fills the map,
 * the lookups only read it, and the destructor withdraws the published pointer.
 */
#include "patch/descriptors/FixedModuleInformation.h"

#include "foundation/resources/StringResourceHolder.h"

#include <atomic>
#include <mutex>

namespace
{
const char* const helpFilePath = "plugin/moduleinfo.json";

std::atomic<FixedModuleInformation*> instance{nullptr};

std::recursive_mutex& creationLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Read and written only under creationLock(). The lock is recursive so that a nested call on the
// same thread reaches this flag instead of deadlocking.
bool creating = false;

juce::String readHelpFile()
{
    // A missing file throws from here; a file that does not decode as text gives no help.
    const auto* text = StringResourceHolder::getInstance()->getResource(helpFilePath);
    return text != nullptr ? *text : juce::String();
}
} // namespace

FixedModuleInformation* FixedModuleInformation::getInstance()
{
    // Pairs with the release store below: a thread that sees the pointer also sees the filled map.
    if (auto* existing = instance.load(std::memory_order_acquire))
        return existing;

    std::lock_guard<std::recursive_mutex> guard(creationLock());
    // Another thread may have finished creation while this one waited for the lock.
    if (auto* existing = instance.load(std::memory_order_acquire))
        return existing;

    if (creating)
    {
        jassertfalse; // asked for itself while it is being built
        return nullptr;
    }

    creating = true;
    try
    {
        auto* created = new FixedModuleInformation(readHelpFile());
        instance.store(created, std::memory_order_release);
    }
    catch (...)
    {
        // Without this reset, a retry after a failed read would take the nested-call branch and
        // get null.
        creating = false;
        throw;
    }
    creating = false;
    return instance.load(std::memory_order_acquire);
}

FixedModuleInformation::FixedModuleInformation(const juce::String& helpFileText)
{
    const auto root = juce::JSON::parse(helpFileText);
    const auto* entries = root.getProperty("info", {}).getArray();
    if (entries == nullptr)
        return;

    for (const auto& entry : *entries)
    {
        const auto text = entry.getProperty("text", {}).toString();
        if (text.isNotEmpty())
            texts.emplace((int)entry.getProperty("type", {}), text);
    }
}

FixedModuleInformation::~FixedModuleInformation()
{
    // compare_exchange_strong writes to its first argument on failure, so it needs a modifiable
    // copy of this.
    FixedModuleInformation* self = this;
    instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool FixedModuleInformation::hasInfo(int type) const
{
    return texts.find(type) != texts.end();
}

juce::String FixedModuleInformation::getInfo(int type) const
{
    const auto found = texts.find(type);
    return found != texts.end() ? found->second : juce::String();
}
