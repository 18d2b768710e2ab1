#include "patch/operators/OperatorMemory.h"

#include <new>

#if TAV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
// A free block and the uncut end of a chunk are poisoned: the address sanitizer then reports an
// operator used after its deletion here as it would on the general heap.
#define TAV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TAV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define TAV_POISON(address, size) ((void)(address), (void)(size))
#define TAV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace patch
{

OperatorMemory::~OperatorMemory()
{
    release();
}

void OperatorMemory::release() noexcept
{
    for (auto* chunk : chunks)
    {
        TAV_UNPOISON(chunk, chunkBytes);
        ::operator delete(chunk, std::align_val_t(lineBytes));
    }

    std::vector<char*>().swap(chunks);
    for (auto& freed : freeBlocks)
        std::vector<char*>().swap(freed);
    next = end = nullptr;
}

void OperatorMemory::releaseIfUnused() noexcept
{
    const std::lock_guard<std::mutex> guard(lock);
    if (blocksInUse == 0)
        release();
}

void* OperatorMemory::allocate(std::size_t bytes, std::size_t alignment)
{
    if (!fitsChunks(bytes, alignment))
        return ::operator new(bytes, std::align_val_t(alignment));

    const auto blockSize = blockBytes(bytes);
    const std::lock_guard<std::mutex> guard(lock);

    char* block = nullptr;
    if (auto& freed = freeBlocks[blockSize / lineBytes]; !freed.empty())
    {
        block = freed.back();
        freed.pop_back();
    }
    else
    {
        block = static_cast<char*>(cut(blockSize));
    }

    ++blocksInUse;
    TAV_UNPOISON(block, bytes);
    return block;
}

void OperatorMemory::deallocate(void* block, std::size_t bytes, std::size_t alignment) noexcept
{
    if (block == nullptr)
        return;

    if (!fitsChunks(bytes, alignment))
    {
        ::operator delete(block, std::align_val_t(alignment));
        return;
    }

    const std::lock_guard<std::mutex> guard(lock);
    --blocksInUse;
    keepFree(static_cast<char*>(block), blockBytes(bytes));
}

void* OperatorMemory::cut(std::size_t blockSize)
{
    if (next == nullptr || static_cast<std::size_t>(end - next) < blockSize)
    {
        // Reserved first, so that a full heap leaves the lists and the chunk as they were.
        chunks.reserve(chunks.size() + 1);
        auto* chunk = static_cast<char*>(::operator new(chunkBytes, std::align_val_t(lineBytes)));
        chunks.push_back(chunk);

        if (next != nullptr && next != end)
            keepFree(next, static_cast<std::size_t>(end - next));

        TAV_POISON(chunk, chunkBytes);
        next = chunk;
        end = chunk + chunkBytes;
    }

    auto* block = next;
    next += blockSize;
    return block;
}

void OperatorMemory::keepFree(char* block, std::size_t blockSize) noexcept
{
    TAV_POISON(block, blockSize);
    try
    {
        freeBlocks[blockSize / lineBytes].push_back(block);
    }
    catch (const std::bad_alloc&)
    {
        // A list that cannot grow leaves the block unused: it alone is lost, nothing it held.
    }
}

void* OperatorMemory::allocateObject(std::size_t bytes)
{
    if constexpr (objectsInChunks)
        return forOperators().allocate(bytes, lineBytes);
    else
        return ::operator new(bytes, std::align_val_t(lineBytes));
}

void OperatorMemory::deallocateObject(void* block, std::size_t bytes) noexcept
{
    if constexpr (objectsInChunks)
        forOperators().deallocate(block, bytes, lineBytes);
    else
        ::operator delete(block, std::align_val_t(lineBytes));
}

OperatorMemory& OperatorMemory::forOperators()
{
    alignas(OperatorMemory) static unsigned char storage[sizeof(OperatorMemory)];
    static auto* const memory = new (storage) OperatorMemory();

    // Destroyed at the exit after every static object made after the first operator, and so after
    // what they held: with no block left in use the chunks go back, and nothing of them is lost
    // when a plug-in is unloaded.
    static struct ReleaseAtExit
    {
        ~ReleaseAtExit() { memory->releaseIfUnused(); }
    } releaseAtExit;

    return *memory;
}

} // namespace patch
