#include "foundation/queues/FifoIndex.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
inline void pauseWhileSpinning() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
} // namespace

FifoIndex::FifoIndex(int capacityToUse, Position firstPosition) noexcept
    : capacity(capacityToUse), readPosition(firstPosition), lastCommitted(firstPosition - 1),
      reservedEnd(firstPosition)
{
}

FifoIndex::Position FifoIndex::reserve(int count) noexcept
{
    if (count < 0)
        return -1;

    auto end = reservedEnd.load(std::memory_order_relaxed);

    for (;;)
    {
        // Acquire: the reader has finished with every slot below this position,
        // so they may be overwritten.
        const auto read = readPosition.load(std::memory_order_acquire);

        if (read + capacity < end + count)
            return -1;

        if (reservedEnd.compare_exchange_weak(end, end + count, std::memory_order_acq_rel,
                                              std::memory_order_relaxed))
            return end;
    }
}

FifoIndex::Position FifoIndex::commit(Position start, int count) noexcept
{
    const auto last = start + count - 1;

    // Release publishes this run's slots; as a read-modify-write it also
    // carries on the release of every earlier commit.
    for (;;)
    {
        auto expected = start - 1;

        if (lastCommitted.compare_exchange_weak(expected, last, std::memory_order_acq_rel,
                                                std::memory_order_relaxed))
            return start - 1;

        pauseWhileSpinning();
    }
}

bool FifoIndex::isEmpty() const noexcept
{
    return lastCommitted.load(std::memory_order_acquire) < readPosition.load(std::memory_order_relaxed);
}

bool FifoIndex::hasAvailable(int count) const noexcept
{
    return getNumAvailable() >= count;
}

FifoIndex::Position FifoIndex::getNumAvailable() const noexcept
{
    return lastCommitted.load(std::memory_order_acquire) + 1 - readPosition.load(std::memory_order_relaxed);
}

FifoIndex::Position FifoIndex::getReadPosition() const noexcept
{
    return readPosition.load(std::memory_order_relaxed);
}

void FifoIndex::advanceRead(int count) noexcept
{
    // Release: the reader's copies out of the freed slots come before any
    // writer that sees the room reuses them.
    readPosition.fetch_add(count, std::memory_order_release);
}
