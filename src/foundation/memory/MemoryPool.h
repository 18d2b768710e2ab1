#pragma once

#include <exception>

namespace rt
{

struct TlsfControl;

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
    system allocator after construction. Blocks are 8-byte aligned.
*/
class MemoryPool
{
public:
    /**
        Takes `bytes` bytes from the general heap and puts the allocator over them.
        Throws AllocError when the memory cannot be had or the size is outside
        the allocator's bounds (tlsf::minCreateBytes to tlsf::maxCreateBytes).
    */
    explicit MemoryPool(int bytes);

    /** Returns the block to the general heap; outstanding allocations are not visited. */
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    /** 0 bytes gives null and touches nothing; otherwise a block, or AllocError when none fits. */
    void* allocate(int bytes);

    /**
        Grows or shrinks a block, in place where it can. A null pointer allocates;
        0 bytes frees the block and returns null. AllocError leaves the old block
        valid and unchanged.
    */
    void* reallocate(void* pointer, int bytes);

    /** Returns a block of this pool; null is ignored. */
    void deallocate(void* pointer);

    int getSize() const noexcept { return size; }

private:
    int size;
    void* block;
    TlsfControl* control;
};

} // namespace rt
