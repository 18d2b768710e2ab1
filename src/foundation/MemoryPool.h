#pragma once

#include <exception>

namespace rt
{

/** Raised when the real-time pool has no block large enough for a request. */
class AllocError : public std::exception
{
public:
    const char* what() const noexcept override { return "Memory allocation error."; }
};

/**
    A fixed block of memory with a constant-time allocator, for everything the
    audio thread creates while it runs: values, their payloads, root records.

    The pool has no lock: it belongs to the thread that runs the patch (or to
    whoever holds it while that thread is not running). It never calls the
    system allocator after construction.
*/
class MemoryPool
{
public:
    /** Takes `bytes` bytes from the general heap and puts the allocator over them. */
    explicit MemoryPool(int bytes);

    /** Returns the block to the general heap; outstanding allocations are not visited. */
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    /** 0 bytes gives null; otherwise a block, or AllocError when none fits. */
    void* allocate(int bytes);

    /** Grows or shrinks a block, in place where it can; AllocError leaves the old block valid. */
    void* reallocate(void* pointer, int bytes);

    /** Null is ignored. */
    void deallocate(void* pointer);

    int getSize() const noexcept { return size; }

private:
    int size;
    void* block;
    void* control;
};

} // namespace rt
