#pragma once

#include <cstdint>
#include <initializer_list>

/**
    Counts the general-heap requests (malloc, calloc, realloc, and so operator new)
    and the mutex locks that the calling thread makes while a counter lives.

    Linking tav_test_support replaces those entries for the whole program. Other
    threads, and this thread while no counter lives, pay one thread-local test a
    call and are not counted, so a benchmark program runs undisturbed. Sanitizer
    builds keep their own allocator: there nothing is replaced, isAvailable()
    says false and the counts stay 0.

    Counters may nest; each sees what happened since it was made.
*/
class HeapCounter
{
public:
    HeapCounter() noexcept;
    ~HeapCounter();

    HeapCounter(const HeapCounter&) = delete;
    HeapCounter& operator=(const HeapCounter&) = delete;

    /** Heap requests the thread made since this counter was made. */
    std::int64_t allocations() const noexcept;

    /** pthread_mutex_lock calls the thread made since this counter was made. */
    std::int64_t locks() const noexcept;

    /** False where the hooks are not built in (sanitizer builds). */
    static bool isAvailable() noexcept;

private:
    std::int64_t allocationsAtStart, locksAtStart;
    bool wasCounting;
};

/**
    Counts, across all threads, the heap requests and the waits on mutexes and
    conditions (pthread_mutex_lock, pthread_mutex_trylock, pthread_cond_wait,
    pthread_cond_timedwait) made by threads whose name starts with one of the
    prefixes while the counter lives: the workers a library starts, or a test's
    own thread named with pthread_setname_np. One at a time; unavailable where
    HeapCounter is.
*/
class NamedThreadCounter
{
public:
    /** The prefixes must outlive the counter. */
    explicit NamedThreadCounter(std::initializer_list<const char*> prefixes) noexcept;
    ~NamedThreadCounter();

    NamedThreadCounter(const NamedThreadCounter&) = delete;
    NamedThreadCounter& operator=(const NamedThreadCounter&) = delete;

    std::int64_t allocations() const noexcept;
    /** Mutex locks and tries, and condition waits. */
    std::int64_t locks() const noexcept;
};
