#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

/**
    A one-byte lock for attribute data that the audio thread reads or writes in
    place: held only for a copy, a swap or one access, never across an allocation
    or a notification. Spins with a pause instruction; never sleeps.
*/
class SpinLock
{
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void enter() const noexcept
    {
        for (;;)
        {
            // Acquire: the new holder sees what the previous holder wrote.
            if (flag.load(std::memory_order_relaxed) == 0 && flag.exchange(1, std::memory_order_acquire) == 0)
                return;

#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
    }

    void exit() const noexcept
    {
        flag.store(0, std::memory_order_release);
    }

    /** Holds the lock for its own lifetime. */
    class ScopedLock
    {
    public:
        explicit ScopedLock(const SpinLock& l) noexcept : lock(l) { lock.enter(); }
        ~ScopedLock() { lock.exit(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        const SpinLock& lock;
    };

private:
    mutable std::atomic<unsigned char> flag{0};
};
