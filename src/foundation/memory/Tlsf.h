#pragma once

#include <cstddef>

/*
    Two-level segregated fit allocator over one caller-supplied block of memory.

    Allocation and free run in constant time: a find-first-set on a first-level
    bitmap of size classes and on the second-level bitmap of the chosen class
    picks a free list, and freed blocks merge at once with free neighbours, so
    two free blocks are never adjacent. There is no lock and no system call; the
    control structure lives at the start of the caller's block.

    rt::MemoryPool wraps one of these for the audio thread; the script engine
    uses the functions directly over private blocks.
*/
namespace rt
{

/** The layout of the allocator for this (64-bit) build, in one place. */
namespace tlsf
{
/** Every request is rounded up to a multiple of this. */
inline constexpr int alignSizeLog2 = 3;
inline constexpr std::size_t alignSize = std::size_t(1) << alignSizeLog2;

/** Free lists per first-level class. */
inline constexpr int slIndexCountLog2 = 5;
inline constexpr int slIndexCount = 1 << slIndexCountLog2;

/** Blocks are smaller than 2^flIndexMax bytes. */
inline constexpr int flIndexMax = 30;

/** Sizes below smallBlockSize share class 0, in lists alignSize bytes apart. */
inline constexpr int flIndexShift = slIndexCountLog2 + alignSizeLog2;
inline constexpr std::size_t smallBlockSize = std::size_t(1) << flIndexShift;
inline constexpr int flIndexCount = flIndexMax - flIndexShift + 1;

/** A block header: previous-physical pointer, size word, next-free and previous-free pointers. */
inline constexpr std::size_t blockHeaderSize = 4 * sizeof(void*);

/** What a used block costs beyond its payload: its size word. */
inline constexpr std::size_t blockHeaderOverhead = sizeof(std::size_t);

/** Smallest payload: a free block must hold its list links and the next block's back pointer. */
inline constexpr std::size_t blockSizeMin = blockHeaderSize - sizeof(void*);

/** Requests of this size or more fail; the largest block is one alignment step below it. */
inline constexpr std::size_t blockSizeLimit = std::size_t(1) << flIndexMax;
inline constexpr std::size_t blockSizeMax = blockSizeLimit - alignSize;

/** A block is split when it exceeds the request by at least this many bytes. */
inline constexpr std::size_t splitThreshold = blockHeaderSize;

/** Requests of this size or more are rounded up to the next list boundary before the search. */
inline constexpr std::size_t searchRoundingThreshold = std::size_t(1) << slIndexCountLog2;

/** The control structure: null block, first-level bitmap, second-level bitmaps, list heads. */
inline constexpr std::size_t controlSize =
    blockHeaderSize + sizeof(unsigned int) * (1 + flIndexCount) + sizeof(void*) * flIndexCount * slIndexCount;

/** Fixed cost of a pool: the control structure, the first block's size word and the end sentinel's. */
inline constexpr std::size_t poolOverhead = controlSize + 2 * blockHeaderOverhead;

/** The sizes tlsf_create accepts. */
inline constexpr std::size_t minCreateBytes = poolOverhead + blockSizeMin;
inline constexpr std::size_t maxCreateBytes = poolOverhead + blockSizeMax;

static_assert(controlSize == 6016, "control structure of the 64-bit layout");
static_assert(poolOverhead == 6032 && minCreateBytes == 6056 && maxCreateBytes == 1073747848);
static_assert(blockSizeMin == 24 && splitThreshold == 32 && smallBlockSize == 256 && flIndexCount == 23);
} // namespace tlsf

/** Opaque handle of an allocator; it points at the start of the caller's memory. */
struct TlsfControl;

/** Called by tlsf_walk_heap for each block, in address order. */
using TlsfWalker = void (*)(void* payload, std::size_t size, bool used, void* user);

/**
    Builds an allocator over `bytes` bytes at `memory` (8-byte aligned). The usable
    size is bytes - poolOverhead rounded down to a multiple of 8 and must lie
    between blockSizeMin and blockSizeMax; otherwise prints a message to standard
    output and returns null. On success the whole usable area is one free block.
*/
TlsfControl* tlsf_create(void* memory, std::size_t bytes);

/** Nothing to do: the control structure lives in the caller's memory. */
void tlsf_destroy(TlsfControl* control);

/** A block of at least `bytes` bytes, 8-byte aligned; null for 0, for too large a request, or when none fits.
 */
void* tlsf_malloc(TlsfControl* control, std::size_t bytes);

/** A block whose payload is aligned to `alignment` (a power of two); null on failure. */
void* tlsf_memalign(TlsfControl* control, std::size_t alignment, std::size_t bytes);

/**
    Grows or shrinks a block, in place when the block or its free successor allows,
    else by moving it. Null pointer: allocates. Size 0: frees and returns null.
    On failure returns null and leaves the old block valid and unchanged.
*/
void* tlsf_realloc(TlsfControl* control, void* pointer, std::size_t bytes);

/** Returns a block; null is ignored. */
void tlsf_free(TlsfControl* control, void* pointer);

/** The payload size of a block (at least what was asked for); 0 for null. */
std::size_t tlsf_block_size(const void* pointer);

/** The fixed overhead of a pool, tlsf::poolOverhead. */
std::size_t tlsf_overhead();

/** Calls `walker` (or a printing default when null) for every block of the pool. */
void tlsf_walk_heap(TlsfControl* control, TlsfWalker walker, void* user);

/** Walks the blocks and the free lists and returns the number of inconsistencies found (0 when sound). */
int tlsf_check(TlsfControl* control);

} // namespace rt
