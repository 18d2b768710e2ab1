#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

// The address sanitizer, as either compiler tells it.
#if defined(__SANITIZE_ADDRESS__)
#define TAV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TAV_ADDRESS_SANITIZER
#define TAV_ADDRESS_SANITIZER 0
#endif

namespace patch
{

/**
    Where operator objects and their outlets live: cut one after another from
    large chunks, so that operators made in a row lie in a row, each with its
    outlets, whatever their kinds and whatever else their making allocates.

    From the general heap, each operator's pins, attributes, strings and maps,
    made between one operator and the next, spread a patch's operators a page
    apart, and a chain of them passing values reads a page per operator: more
    than the processor's address cache holds, which costs a chain of 100 a
    third of its time. Here the same chain reads a few pages.

    Blocks are whole cache lines, aligned to one. A freed block waits on the
    list of its size for the next request of that size; the end of a chunk too
    small for a request waits on its own size's list the same way. Larger
    requests than largestBlock, and alignments beyond a cache line, go to the
    general heap. Chunks stay until the memory is destroyed.

    Thread-safe. Operators are made and destroyed on the message thread, never
    on the audio thread.
*/
class OperatorMemory
{
public:
    static constexpr std::size_t lineBytes = 64;
    static constexpr std::size_t chunkBytes = 64 * 1024;
    static constexpr std::size_t largestBlock = 8 * 1024;

    OperatorMemory() = default;
    /** Frees every chunk: no block of this memory may be used after it. */
    ~OperatorMemory();

    OperatorMemory(const OperatorMemory&) = delete;
    OperatorMemory& operator=(const OperatorMemory&) = delete;

    /** A block of at least `bytes`, aligned to `alignment` (a power of two). Throws std::bad_alloc. */
    void* allocate(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t));

    /** Gives back a block of allocate(), with the same size and alignment. Null does nothing. */
    void deallocate(void* block, std::size_t bytes, std::size_t alignment = alignof(std::max_align_t)) noexcept;

    /** The one every operator is made in. It is never destroyed, so that an operator deleted during
        the program's exit still finds it whole; once the exit (or the unloading of the plug-in)
        finds none of its blocks in use, it gives its chunks back. */
    static OperatorMemory& forOperators();

    /**
        What the allocation functions of operators and outlets call: a block of forOperators() on a
        cache line's start, whatever the type's alignment asks (up to a line), so that one pair of
        sized functions serves every type, over-aligned ones included (a type's aligned pair is not
        called when its constructor throws, and the block would be lost).

        Under the address sanitizer the general heap serves these instead: the chunks, reachable
        from here, would hide a leaked operator from its leak checker, and a freed block, taken
        again by the next operator of its size, an operator used after its deletion.
    */
    static void* allocateObject(std::size_t bytes);
    static void deallocateObject(void* block, std::size_t bytes) noexcept;

    /** Whether allocateObject() takes its blocks from forOperators() in this build. */
    static constexpr bool objectsInChunks = !TAV_ADDRESS_SANITIZER;

private:
    static bool fitsChunks(std::size_t bytes, std::size_t alignment) noexcept
    {
        return bytes <= largestBlock && alignment <= lineBytes;
    }

    static std::size_t blockBytes(std::size_t bytes) noexcept
    {
        return bytes == 0 ? lineBytes : (bytes + lineBytes - 1) & ~(lineBytes - 1);
    }

    void* cut(std::size_t blockSize);
    void keepFree(char* block, std::size_t blockSize) noexcept;
    /** Frees the chunks and the lists when no block is in use, leaving the memory empty and still
        usable; with a block in use keeps everything. */
    void releaseIfUnused() noexcept;
    void release() noexcept;

    std::mutex lock;
    std::vector<char*> chunks;
    char* next = nullptr;
    char* end = nullptr;
    std::size_t blocksInUse = 0;
    // freeBlocks[k]: the free blocks of k lines.
    std::array<std::vector<char*>, largestBlock / lineBytes + 1> freeBlocks;
};

} // namespace patch
