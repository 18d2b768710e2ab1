/*
 * Builds the shared format manager lazily by double-checked locking, so calls made once it exists
 * take no mutex.
 */
#include "timing/pools/AudioFormatManagerSingleton.h"

#include <atomic>
#include <mutex>

namespace audio
{
namespace
{
std::atomic<AudioFormatManagerSingleton*> instance{nullptr};
std::mutex creationMutex;
} // namespace

AudioFormatManagerSingleton::AudioFormatManagerSingleton()
{
    manager.registerBasicFormats();
}

AudioFormatManagerSingleton::~AudioFormatManagerSingleton()
{
    auto* self = this;
    // Clears the pointer only while it still names this object.
    instance.compare_exchange_strong(self, nullptr);
}

AudioFormatManagerSingleton& AudioFormatManagerSingleton::getInstance()
{
    if (auto* existing = instance.load(std::memory_order_acquire))
        return *existing;

    std::lock_guard<std::mutex> lock(creationMutex);

    // Another thread may have finished building while this one waited for the mutex; without this
    // second look, two managers would exist.
    if (auto* existing = instance.load(std::memory_order_acquire))
        return *existing;

    auto* created = new AudioFormatManagerSingleton(); // owned by juce::DeletedAtShutdown
    instance.store(created, std::memory_order_release);
    return *created;
}
} // namespace audio
