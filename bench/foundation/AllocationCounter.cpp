/*
 * Replaces the global operator new and delete with versions built on malloc and free, so that a
 * new on a counting thread raises that thread's tally. The tally is not reset; ScopedCounting
 * remembers its value at construction and reports the difference.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::int64_t allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;

    // malloc(0) may return null, which would look like exhaustion here.
    if (auto* p = std::malloc(size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

namespace allocationCounter
{

ScopedCounting::ScopedCounting() noexcept : start(allocations)
{
    counting = true;
}

ScopedCounting::~ScopedCounting()
{
    counting = false;
}

std::int64_t ScopedCounting::count() const noexcept
{
    return allocations - start;
}

} // namespace allocationCounter

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
