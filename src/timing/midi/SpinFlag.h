#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

/**
    A one-byte lock for very short critical sections between the message and
    audio threads: a pointer swap, a walk over a small map. Spins with a pause
    instruction; never sleeps, never enters the system.
*/
class SpinFlag
{
public:
    void acquire() noexcept
    {
        for (;;)
        {
            if (flag.load(std::memory_order_relaxed) == 0)
            {
                unsigned char expected = 0;

                // Acquire: the holder must see what the previous holder wrote.
                if (flag.compare_exchange_weak(expected, 1, std::memory_order_acquire))
                    return;
            }

#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
    }

    void release() noexcept
    {
        flag.store(0, std::memory_order_release);
    }

    struct Holder
    {
        explicit Holder(SpinFlag& f) noexcept : spin(f) { spin.acquire(); }
        ~Holder() { spin.release(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        SpinFlag& spin;
    };

private:
    std::atomic<unsigned char> flag{0};
};
