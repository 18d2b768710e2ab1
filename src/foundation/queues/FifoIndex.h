#pragma once

#include <atomic>
#include <cstdint>

/**
    The positions of a ring buffer that any number of threads write and exactly
    one thread reads, without locks.

    The index holds no data: its user keeps a ring of `capacity` slots (bytes or
    fixed-size records) and maps a position to a slot with slotOf(). Positions
    only grow. They are 64-bit, so a ring that moves a gigabyte per second still
    takes centuries to exhaust them; keep them in a Position; an int truncates
    them once 2^31 positions have passed.

    Writer, any thread:
    @code
    auto start = index.reserve (n);
    if (start < 0) return;                 // full: the write is dropped
    ... fill slots slotOf (start) .. slotOf (start + n - 1), wrapping at the ring's end
    index.commit (start, n);
    @endcode

    Reader, one thread:
    @code
    while (! index.isEmpty())
    {
        auto p = index.getReadPosition();
        ... read the record at slotOf (p)
        index.advanceRead (recordSize);
    }
    @endcode

    Commits become visible strictly in reservation order, so the reader never
    sees a run that is still being written. A writer that reserved must commit:
    until it does, later writers spin in commit().

    No call allocates, locks or enters the system.
*/
class FifoIndex
{
public:
    using Position = std::int64_t;

    /** An empty index over `capacity` slots. `firstPosition` places the empty
        index further along the position line; it exists so that long runs can
        be tested without pushing billions of positions through first. */
    explicit FifoIndex(int capacity, Position firstPosition = 0) noexcept;

    FifoIndex(const FifoIndex&) = delete;
    FifoIndex& operator=(const FifoIndex&) = delete;

    /** Any thread. Reserves `count` consecutive positions and returns the first,
        or -1 when the ring has no room for them (or count is negative). */
    Position reserve(int count) noexcept;

    /** Any thread, exactly once per successful reserve(). Publishes the run
        [start, start + count) once every earlier run has been published,
        spinning until then. Returns start - 1. */
    Position commit(Position start, int count) noexcept;

    /** Reader. True when no committed position waits to be read. */
    bool isEmpty() const noexcept;

    /** Reader. True when at least `count` committed positions wait to be read. */
    bool hasAvailable(int count) const noexcept;

    /** Reader. The number of committed positions waiting to be read. */
    Position getNumAvailable() const noexcept;

    /** Reader. The next position to read. */
    Position getReadPosition() const noexcept;

    /** Reader. Frees `count` read positions for the writers. */
    void advanceRead(int count) noexcept;

    int getCapacity() const noexcept { return capacity; }

    /** The ring slot of a position: position modulo the capacity. */
    int slotOf(Position position) const noexcept { return static_cast<int>(position % capacity); }

private:
    static_assert(std::atomic<std::int64_t>::is_always_lock_free, "positions must be lock-free");

    const int capacity;

    // The reader's counter lives on its own cache line so that writers
    // reserving and committing do not keep stealing it from the reader.
    alignas(64) std::atomic<Position> readPosition;
    alignas(64) std::atomic<Position> lastCommitted;
    std::atomic<Position> reservedEnd;
};
