#pragma once

#include <atomic>
#include <cstdint>

/**
    A one-byte flag raised on one thread and taken on another without a lock: a
    signal raised any number of times before it is taken is seen once.
*/
class AtomicFlag
{
public:
    /** Any thread: stores 1 with a full fence. */
    void set() noexcept { flag.store(1, std::memory_order_seq_cst); }

    /** Any thread: stores 0 with a full fence. */
    void clear() noexcept { flag.store(0, std::memory_order_seq_cst); }

    /** Any thread: clears the flag and says whether it was set, in one atomic step. */
    bool testAndClear() noexcept { return flag.exchange(0, std::memory_order_seq_cst) != 0; }

private:
    std::atomic<std::uint8_t> flag{0};
};

static_assert(sizeof(AtomicFlag) == 1, "AtomicFlag is one byte");
