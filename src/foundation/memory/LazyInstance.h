#pragma once

#include <atomic>
#include <mutex>

/** The process-wide instance pointer of a lazily created singleton, with the
    mutex and the re-entry flag that guard its creation.

    get() returns the instance, creating it on first use; a call made while the
    instance is being created (from its own constructor) gets null instead of
    a second instance. The singleton's destructor calls clear() so that a use
    after shutdown creates a new one.
*/
template <typename T>
class LazyInstance
{
public:
    template <typename Make>
    T* get(Make&& make)
    {
        if (auto* existing = pointer.load(std::memory_order_acquire))
            return existing;

        std::lock_guard<std::mutex> guard(lock);

        if (pointer.load(std::memory_order_acquire) == nullptr && !creating)
        {
            creating = true;
            T* made = nullptr;

            try
            {
                made = make();
            }
            catch (...)
            {
                creating = false;
                throw;
            }

            pointer.store(made, std::memory_order_release);
            creating = false;
        }

        return pointer.load(std::memory_order_acquire);
    }

    void clear(T* self) noexcept { pointer.compare_exchange_strong(self, nullptr); }

private:
    std::atomic<T*> pointer{nullptr};
    std::mutex lock;
    bool creating = false;
};
