#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

/**
    The program's one-byte lock for very short critical sections between the
    message and audio threads: a copy, a pointer swap, one access, a walk over a
    small map; never held across an allocation or a notification.

    acquire() spins with a pause instruction; it never sleeps and never enters
    the system. tryAcquire() never waits: it is the form for a side that must
    not (the audio thread where the other side may hold the flag for longer),
    and it fails only when another holder has the flag, never spuriously.

    Lockable through a const reference, so that const readers can hold it. Not
    recursive, not copyable; trivially destructible, so an object built in
    real-time storage may hold one.
*/
class SpinFlag
{
public:
    SpinFlag() = default;
    SpinFlag(const SpinFlag&) = delete;
    SpinFlag& operator=(const SpinFlag&) = delete;

    /** Any thread: spins until the flag is held. */
    void acquire() const noexcept
    {
        while (!tryAcquire())
        {
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
    }

    /** Any thread, never waits: whether the flag is now held by the caller. */
    bool tryAcquire() const noexcept
    {
        // A plain load first keeps the cache line shared while another holder has it;
        // the exchange, unlike a weak compare-and-swap, cannot fail on a free flag.
        // Acquire: the new holder sees what the previous holder wrote.
        return flag.load(std::memory_order_relaxed) == 0 && flag.exchange(1, std::memory_order_acquire) == 0;
    }

    /** The holder only. */
    void release() const noexcept
    {
        flag.store(0, std::memory_order_release);
    }

    /** Holds the flag for its own lifetime. */
    class Holder
    {
    public:
        explicit Holder(const SpinFlag& f) noexcept : spin(f) { spin.acquire(); }
        ~Holder() { spin.release(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        const SpinFlag& spin;
    };

private:
    mutable std::atomic<unsigned char> flag{0};
};
