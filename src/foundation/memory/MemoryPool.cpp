/*
 * Wraps the TLSF allocator around one malloc'd block and turns its null results into AllocError.
 * The control structure lives inside that block, so the block must outlive every allocation and is
 * freed last.
 */
#include "foundation/memory/MemoryPool.h"

#include "foundation/memory/Tlsf.h"

#include <cstdlib>

namespace rt
{

MemoryPool::MemoryPool(int bytes) : size(bytes), block(nullptr), control(nullptr)
{
    if (bytes > 0)
        block = std::malloc(static_cast<std::size_t>(bytes));

    if (block != nullptr)
        control = tlsf_create(block, static_cast<std::size_t>(bytes));

    if (control == nullptr)
    {
        // The destructor does not run when a constructor throws, so the block is freed here; it
        // may be null, which free ignores.
        std::free(block);
        throw AllocError();
    }
}

MemoryPool::~MemoryPool()
{
    tlsf_destroy(control);
    std::free(block);
}

void* MemoryPool::allocate(int bytes)
{
    if (bytes == 0)
        return nullptr;

    auto* pointer = bytes > 0 ? tlsf_malloc(control, static_cast<std::size_t>(bytes)) : nullptr;

    if (pointer == nullptr)
        throw AllocError();

    return pointer;
}

void* MemoryPool::reallocate(void* pointer, int bytes)
{
    if (bytes < 0)
        throw AllocError();

    // Freeing is the allocator's answer to size 0; reporting it as a failure would
    // invite the caller to free the same block again.
    if (bytes == 0)
    {
        deallocate(pointer);
        return nullptr;
    }

    // The allocator leaves the old block alone when it returns null for a nonzero size, so
    // throwing below loses nothing.
    auto* result = tlsf_realloc(control, pointer, static_cast<std::size_t>(bytes));

    if (result == nullptr)
        throw AllocError();

    return result;
}

void MemoryPool::deallocate(void* pointer)
{
    if (pointer != nullptr)
        tlsf_free(control, pointer);
}

} // namespace rt
