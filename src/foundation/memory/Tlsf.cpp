/*
 * Carves one contiguous memory area into blocks and finds a free one in constant time through two
 * levels of bitmaps over lists sorted by size. A request is rounded and mapped to a list, whose
 * first block is unlinked, trimmed and marked used; freeing marks the block, merges it with free
 * neighbours and lists the result. Each size word tells whether its block and the one before are
 * free, so neighbours are reached by arithmetic. Between calls no two free blocks touch, and every
 * free block sits in the list for its size. Nothing here locks.
 */
#include "foundation/memory/Tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rt
{

using namespace tlsf;

namespace
{

/*
    A block's header. Only `size` belongs to a used block: `prevPhys` lies in the
    last word of the physically preceding block's payload and is valid only while
    that block is free, and the list links occupy the first two payload words of
    a free block.
*/
struct BlockHeader
{
    BlockHeader* prevPhys;
    std::size_t size; // low two bits are flags
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

// Block sizes are multiples of the alignment, so the two low bits of the size word are free to
// carry these flags.
constexpr std::size_t freeBit = 1;
constexpr std::size_t prevFreeBit = 2;
constexpr std::size_t flagBits = freeBit | prevFreeBit;

// The payload starts right after the size word.
constexpr std::size_t payloadOffset = offsetof(BlockHeader, size) + sizeof(std::size_t);

static_assert(sizeof(BlockHeader) == blockHeaderSize);
static_assert(payloadOffset - sizeof(BlockHeader*) == blockHeaderOverhead);
static_assert(alignSize == sizeof(std::size_t), "payloads align to one header word");
static_assert(slIndexCount <= 32, "second-level bitmaps are 32 bits wide");
static_assert(flIndexCount <= 32, "the first-level bitmap is 32 bits wide");

// Sits at the start of the managed memory. A bit in slBitmap is set exactly while its list has
// blocks, and a bit in flBitmap while its row has a non-empty list.
struct Control
{
    // Ends every list in place of a null pointer, so linking and unlinking can write through a
    // neighbour without testing it.
    BlockHeader nullBlock;
    unsigned int flBitmap;
    unsigned int slBitmap[flIndexCount];
    BlockHeader* blocks[flIndexCount][slIndexCount];
};

static_assert(sizeof(Control) == controlSize);

int findFirstSet(unsigned int word)
{
    return word == 0 ? -1 : __builtin_ctz(word);
}

int findLastSet(std::size_t size)
{
    return size == 0 ? -1 : 63 - __builtin_clzll(static_cast<unsigned long long>(size));
}

Control* asControl(TlsfControl* control)
{
    return reinterpret_cast<Control*>(control);
}

std::size_t blockSize(const BlockHeader* block)
{
    return block->size & ~flagBits;
}

void setBlockSize(BlockHeader* block, std::size_t size)
{
    // Keeps both flags, so a header laid over old bytes needs its size word cleared first.
    block->size = size | (block->size & flagBits);
}

bool isLast(const BlockHeader* block)
{
    return blockSize(block) == 0;
}

bool isFree(const BlockHeader* block)
{
    return (block->size & freeBit) != 0;
}

void setFree(BlockHeader* block)
{
    block->size |= freeBit;
}

void setUsed(BlockHeader* block)
{
    block->size &= ~freeBit;
}

bool isPrevFree(const BlockHeader* block)
{
    return (block->size & prevFreeBit) != 0;
}

void setPrevFree(BlockHeader* block)
{
    block->size |= prevFreeBit;
}

void setPrevUsed(BlockHeader* block)
{
    block->size &= ~prevFreeBit;
}

BlockHeader* fromPointer(const void* pointer)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) -
                                          payloadOffset);
}

void* toPointer(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + payloadOffset;
}

BlockHeader* offsetToBlock(const void* pointer, std::ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}

// The next block's header starts in the last word of this block's payload.
BlockHeader* nextBlock(const BlockHeader* block)
{
    // With 8-byte words, a 64-byte payload at p puts the next header at p + 56, its size word at p
    // + 64 and its payload at p + 72.
    return offsetToBlock(toPointer(block),
                         static_cast<std::ptrdiff_t>(blockSize(block) - blockHeaderOverhead));
}

BlockHeader* linkNext(BlockHeader* block)
{
    auto* next = nextBlock(block);
    next->prevPhys = block;
    return next;
}

void markAsFree(BlockHeader* block)
{
    // The back link goes into the last word of the payload, and has to be valid whenever the
    // successor's prevFree flag is set, because mergePrev follows it.
    auto* next = linkNext(block);
    setPrevFree(next);
    setFree(block);
}

void markAsUsed(BlockHeader* block)
{
    setPrevUsed(nextBlock(block));
    setUsed(block);
}

std::size_t alignUp(std::size_t x, std::size_t align)
{
    return (x + (align - 1)) & ~(align - 1);
}

std::size_t alignDown(std::size_t x, std::size_t align)
{
    return x - (x & (align - 1));
}

void* alignPointer(const void* pointer, std::size_t align)
{
    auto aligned = alignUp(reinterpret_cast<std::uintptr_t>(pointer), align);
    return reinterpret_cast<void*>(aligned);
}

// The payload size a request needs, or 0 when the request is empty or too large.
std::size_t adjustRequestSize(std::size_t size, std::size_t align)
{
    if (size == 0 || size >= blockSizeLimit)
        return 0;

    auto aligned = alignUp(size, align);
    if (aligned >= blockSizeLimit)
        return 0;

    // A freed block must hold its two list links and the successor's back link in its payload,
    // hence the minimum.
    return aligned < blockSizeMin ? blockSizeMin : aligned;
}

void mappingInsert(std::size_t size, int& fl, int& sl)
{
    if (size < smallBlockSize)
    {
        fl = 0;
        sl = static_cast<int>(size) / static_cast<int>(smallBlockSize / slIndexCount);
    }
    else
    {
        auto bit = findLastSet(size);
        // The shift keeps the top bit and the bits that select the list; the XOR removes the top
        // bit. If a row has 32 lists, 600 has top bit 9 and 600 >> 4 is 37, giving list 5, which
        // holds 592 to 607.
        sl = static_cast<int>(size >> (bit - slIndexCountLog2)) ^ (1 << slIndexCountLog2);
        fl = bit - (flIndexShift - 1);
    }
}

// Rounds up to the next list boundary so that every block of the list found is large enough.
void mappingSearch(std::size_t size, int& fl, int& sl)
{
    // Blocks in one list vary in size, so the search starts one list up unless the size is exactly
    // a list's lower bound. With 32 lists per row, 600 becomes 615 and maps to the list starting
    // at 608, while 608 stays there.
    if (size >= searchRoundingThreshold)
        size += (std::size_t(1) << (findLastSet(size) - slIndexCountLog2)) - 1;

    mappingInsert(size, fl, sl);
}

BlockHeader* searchSuitableBlock(Control* control, int& fl, int& sl)
{
    // Drops the lists below sl; any list left in this row holds blocks that are large enough.
    auto slMap = control->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        // Otherwise the next non-empty row serves, and its smallest list suffices. Shifting by 32
        // is undefined, hence the test.
        auto flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0u;
        if (flMap == 0)
            return nullptr;

        fl = findFirstSet(flMap);
        slMap = control->slBitmap[fl];
    }

    sl = findFirstSet(slMap);
    return control->blocks[fl][sl];
}

void removeFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    auto* prev = block->prevFree;
    auto* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;

    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;

        // The list is now empty, so its bit goes, and the row's bit with it when no other list is
        // left; a stale bit would send a search to an empty list.
        if (next == &control->nullBlock)
        {
            control->slBitmap[fl] &= ~(1u << sl);

            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void insertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    auto* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;

    control->blocks[fl][sl] = block;
    control->flBitmap |= (1u << fl);
    control->slBitmap[fl] |= (1u << sl);
}

void blockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    // The list is found from the size, so a block must be unlinked before its size changes.
    mappingInsert(blockSize(block), fl, sl);
    removeFreeBlock(control, block, fl, sl);
}

void blockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    mappingInsert(blockSize(block), fl, sl);
    insertFreeBlock(control, block, fl, sl);
}

bool canSplit(const BlockHeader* block, std::size_t size)
{
    return blockSize(block) >= splitThreshold + size;
}

// Cuts the block at `size`; the rest becomes a free block (not yet in a list).
BlockHeader* split(BlockHeader* block, std::size_t size)
{
    auto* remaining =
        offsetToBlock(toPointer(block), static_cast<std::ptrdiff_t>(size - blockHeaderOverhead));
    // One header word of the original payload is spent on the new block: 200 bytes cut at 64 leave
    // 200 - (64 + 8) = 128.
    auto remainingSize = blockSize(block) - (size + blockHeaderOverhead);

    // Old payload bytes lie here, and setBlockSize would keep their low bits as flags.
    remaining->size = 0;
    setBlockSize(remaining, remainingSize);
    setBlockSize(block, size);
    markAsFree(remaining);
    return remaining;
}

BlockHeader* absorb(BlockHeader* prev, BlockHeader* block)
{
    // The absorbed size word becomes payload: 64 + 128 + 8 = 200. The addend is a multiple of the
    // alignment, so the flags of prev stay as they are.
    prev->size += blockSize(block) + blockHeaderOverhead;
    linkNext(prev);
    return prev;
}

BlockHeader* mergePrev(Control* control, BlockHeader* block)
{
    if (isPrevFree(block))
    {
        auto* prev = block->prevPhys;
        blockRemove(control, prev);
        block = absorb(prev, block);
    }

    return block;
}

BlockHeader* mergeNext(Control* control, BlockHeader* block)
{
    auto* next = nextBlock(block);

    // The sentinel is marked used, so merging stops at the end of the pool.
    if (isFree(next))
    {
        blockRemove(control, next);
        block = absorb(block, next);
    }

    return block;
}

// Splits the tail off a free block about to be handed out and puts it in its list.
void trimFree(Control* control, BlockHeader* block, std::size_t size)
{
    if (canSplit(block, size))
    {
        auto* remaining = split(block, size);
        // The block is still marked free here, so the tail gets a matching back link and flag;
        // markAsUsed clears the flag afterwards.
        linkNext(block);
        setPrevFree(remaining);
        blockInsert(control, remaining);
    }
}

// Splits the tail off a used block; the tail merges with a free successor.
void trimUsed(Control* control, BlockHeader* block, std::size_t size)
{
    if (canSplit(block, size))
    {
        auto* remaining = split(block, size);
        setPrevUsed(remaining);
        remaining = mergeNext(control, remaining);
        blockInsert(control, remaining);
    }
}

// Gives the leading part of a free block back, keeping the rest (which starts at the aligned payload).
BlockHeader* trimFreeLeading(Control* control, BlockHeader* block, std::size_t size)
{
    auto* remaining = block;

    if (canSplit(block, size))
    {
        // Cutting one word short puts the new payload exactly size bytes on: a gap of 64 leaves 56
        // in front, and the next payload starts 8 bytes after that.
        remaining = split(block, size - blockHeaderOverhead);
        setPrevFree(remaining);
        linkNext(block);
        blockInsert(control, block);
    }

    return remaining;
}

BlockHeader* locateFree(Control* control, std::size_t size)
{
    if (size == 0)
        return nullptr;

    int fl = 0, sl = 0;
    mappingSearch(size, fl, sl);

    // Rounding a request just below the limit can map past the last class.
    if (fl >= flIndexCount)
        return nullptr;

    auto* block = searchSuitableBlock(control, fl, sl);
    if (block == nullptr || block == &control->nullBlock)
        return nullptr;

    removeFreeBlock(control, block, fl, sl);
    return block;
}

void* prepareUsed(Control* control, BlockHeader* block, std::size_t size)
{
    if (block == nullptr)
        return nullptr;

    trimFree(control, block, size);
    markAsUsed(block);
    return toPointer(block);
}

// The first block's header begins one word before the pool so that its size word opens the pool.
BlockHeader* firstBlock(Control* control)
{
    return offsetToBlock(reinterpret_cast<char*>(control) + sizeof(Control),
                         -static_cast<std::ptrdiff_t>(blockHeaderOverhead));
}

void printBlock(void* payload, std::size_t size, bool used, void*)
{
    std::printf("\t%p %s size: %x (%p)\n", payload, used ? "used" : "free", static_cast<unsigned int>(size),
                static_cast<void*>(fromPointer(payload)));
}

} // namespace

TlsfControl* tlsf_create(void* memory, std::size_t bytes)
{
    if (memory == nullptr || reinterpret_cast<std::uintptr_t>(memory) % alignSize != 0)
    {
        std::printf("tlsf_create: Memory must be aligned to %u bytes.\n",
                    static_cast<unsigned int>(alignSize));
        return nullptr;
    }

    // A size below the overhead becomes 0 instead of wrapping around, and then fails the minimum
    // test.
    auto poolBytes = bytes >= poolOverhead ? alignDown(bytes - poolOverhead, alignSize) : 0;

    if (poolBytes < blockSizeMin || poolBytes > blockSizeMax)
    {
        std::printf("tlsf_create: Pool size must be between %u and %u bytes.\n",
                    static_cast<unsigned int>(minCreateBytes), static_cast<unsigned int>(maxCreateBytes));
        return nullptr;
    }

    auto* control = static_cast<Control*>(memory);
    control->nullBlock.prevPhys = nullptr;
    control->nullBlock.size = 0;
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->flBitmap = 0;

    for (int i = 0; i < flIndexCount; ++i)
    {
        control->slBitmap[i] = 0;

        for (int j = 0; j < slIndexCount; ++j)
            control->blocks[i][j] = &control->nullBlock;
    }

    // The first block's prevPhys overlays the last list head; it is never read, since nothing precedes it.
    auto* block = firstBlock(control);
    block->size = poolBytes;
    setFree(block);
    setPrevUsed(block);
    blockInsert(control, block);

    // A used block of size 0 closes the pool: walks stop at it and nothing merges past it. Its
    // prevFree flag is set because the first block starts out free.
    auto* sentinel = linkNext(block);
    sentinel->size = 0;
    setUsed(sentinel);
    setPrevFree(sentinel);

    return reinterpret_cast<TlsfControl*>(control);
}

void tlsf_destroy(TlsfControl*) {}

void* tlsf_malloc(TlsfControl* tlsf, std::size_t bytes)
{
    auto* control = asControl(tlsf);
    auto adjusted = adjustRequestSize(bytes, alignSize);
    // An empty or oversized request arrives as 0, which locateFree turns into null and prepareUsed
    // passes on.
    return prepareUsed(control, locateFree(control, adjusted), adjusted);
}

void* tlsf_memalign(TlsfControl* tlsf, std::size_t alignment, std::size_t bytes)
{
    auto* control = asControl(tlsf);

    // A power of two shares no bit with itself minus one; 48 & 47 is 32, so 48 is refused.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;

    auto adjusted = adjustRequestSize(bytes, alignSize);
    if (adjusted == 0)
        return nullptr;

    if (alignment <= alignSize)
        return prepareUsed(control, locateFree(control, adjusted), adjusted);

    // Ask for enough to move the payload up to the alignment and still leave a whole free block in front.
    auto gapMinimum = sizeof(BlockHeader);
    auto withGap = adjustRequestSize(adjusted + alignment + gapMinimum, alignment);
    auto* block = locateFree(control, withGap);
    if (block == nullptr)
        return nullptr;

    auto* pointer = toPointer(block);
    auto* aligned = alignPointer(pointer, alignment);
    auto gap = static_cast<std::size_t>(static_cast<char*>(aligned) - static_cast<char*>(pointer));

    // A gap too small to hold a block is widened to a later boundary. For alignment 64, 32-byte
    // headers and a payload at address 48, the gap of 16 grows to 80 as the aligned address moves
    // from 64 to 128.
    if (gap != 0 && gap < gapMinimum)
    {
        auto gapRemain = gapMinimum - gap;
        auto offset = gapRemain > alignment ? gapRemain : alignment;
        aligned = alignPointer(static_cast<char*>(aligned) + offset, alignment);
        gap = static_cast<std::size_t>(static_cast<char*>(aligned) - static_cast<char*>(pointer));
    }

    if (gap != 0)
        block = trimFreeLeading(control, block, gap);

    return prepareUsed(control, block, adjusted);
}

void tlsf_free(TlsfControl* tlsf, void* pointer)
{
    if (pointer == nullptr)
        return;

    auto* control = asControl(tlsf);
    auto* block = fromPointer(pointer);
    // The block is marked before merging and listed after it, since its list depends on the final
    // size. The pointer must be a payload start from this pool.
    markAsFree(block);
    block = mergePrev(control, block);
    block = mergeNext(control, block);
    blockInsert(control, block);
}

void* tlsf_realloc(TlsfControl* tlsf, void* pointer, std::size_t bytes)
{
    auto* control = asControl(tlsf);

    if (pointer != nullptr && bytes == 0)
    {
        tlsf_free(tlsf, pointer);
        return nullptr;
    }

    if (pointer == nullptr)
        return tlsf_malloc(tlsf, bytes);

    auto adjusted = adjustRequestSize(bytes, alignSize);

    // Too large a request must fail rather than trim the block to nothing.
    if (adjusted == 0)
        return nullptr;

    auto* block = fromPointer(pointer);
    auto* next = nextBlock(block);
    auto currentSize = blockSize(block);
    auto combined = currentSize + blockSize(next) + blockHeaderOverhead;

    if (adjusted > currentSize && (!isFree(next) || adjusted > combined))
    {
        // The new block is obtained before the old one is freed, so a failure leaves the caller's
        // data intact.
        auto* moved = tlsf_malloc(tlsf, bytes);

        if (moved != nullptr)
        {
            std::memcpy(moved, pointer, currentSize < bytes ? currentSize : bytes);
            tlsf_free(tlsf, pointer);
        }

        return moved;
    }

    if (adjusted > currentSize)
    {
        // The block grows forward, so its address and contents stay. Its new successor still has
        // prevFree set from the absorbed block, which markAsUsed clears.
        mergeNext(control, block);
        markAsUsed(block);
    }

    // Serves shrinking as well as the surplus after a merge: 64 bytes merged with a free 128 make
    // 200, of which a request for 152 may give back the tail.
    trimUsed(control, block, adjusted);
    return pointer;
}

std::size_t tlsf_block_size(const void* pointer)
{
    return pointer == nullptr ? 0 : blockSize(fromPointer(pointer));
}

std::size_t tlsf_overhead()
{
    return poolOverhead;
}

void tlsf_walk_heap(TlsfControl* tlsf, TlsfWalker walker, void* user)
{
    if (walker == nullptr)
        walker = printBlock;

    // The next header is computed after the walker returns, so the walker must leave the block
    // headers unchanged.
    for (auto* block = firstBlock(asControl(tlsf)); !isLast(block); block = nextBlock(block))
        walker(toPointer(block), blockSize(block), !isFree(block), user);
}

// Counts broken invariants and returns 0 when every test holds. It first compares the lists with
// the bitmaps and the size mapping, then walks the blocks in memory order.
int tlsf_check(TlsfControl* tlsf)
{
    auto* control = asControl(tlsf);
    int faults = 0;
    auto expect = [&faults](bool condition)
    {
        if (!condition)
            ++faults;
    };

    for (int i = 0; i < flIndexCount; ++i)
    {
        for (int j = 0; j < slIndexCount; ++j)
        {
            auto flListed = (control->flBitmap & (1u << i)) != 0;
            auto slListed = (control->slBitmap[i] & (1u << j)) != 0;
            auto* block = control->blocks[i][j];

            expect(flListed || !slListed);

            if (!slListed)
            {
                expect(block == &control->nullBlock);
                continue;
            }

            expect(block != &control->nullBlock);

            for (; block != &control->nullBlock; block = block->nextFree)
            {
                expect(isFree(block));
                expect(!isPrevFree(block));
                expect(!isFree(nextBlock(block)));
                expect(isPrevFree(nextBlock(block)));
                expect(blockSize(block) >= blockSizeMin);

                int fl, sl;
                mappingInsert(blockSize(block), fl, sl);
                expect(fl == i && sl == j);
            }
        }
    }

    bool previousFree = false;
    auto* block = firstBlock(control);

    for (; !isLast(block); block = nextBlock(block))
    {
        expect(isPrevFree(block) == previousFree);
        expect(blockSize(block) >= blockSizeMin && blockSize(block) % alignSize == 0);

        if (previousFree)
            expect(block->prevPhys != nullptr && nextBlock(block->prevPhys) == block);

        previousFree = isFree(block);
    }

    // The loop ends on the sentinel, whose flag must still describe the last real block.
    expect(isPrevFree(block) == previousFree);
    return faults;
}

} // namespace rt
