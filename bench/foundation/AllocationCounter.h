#pragma once

#include <cstdint>

/**
    Counts the general-heap allocations (operator new) that one thread makes
    while it has switched counting on. Other threads, and this thread while
    counting is off, pay one thread-local test per allocation and are not
    counted, so the other benchmarks in this program run undisturbed.
*/
namespace allocationCounter
{

/** Switches counting on for the calling thread while it lives. */
class ScopedCounting
{
public:
    ScopedCounting() noexcept;
    ~ScopedCounting();

    ScopedCounting(const ScopedCounting&) = delete;
    ScopedCounting& operator=(const ScopedCounting&) = delete;

    /** Allocations the thread made since this object was made. */
    std::int64_t count() const noexcept;

private:
    std::int64_t start;
};

} // namespace allocationCounter
