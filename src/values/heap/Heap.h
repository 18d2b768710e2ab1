#pragma once

#include "foundation/memory/MemoryPool.h"
#include "values/heap/VmNode.h"

#include <cstddef>

namespace vm
{

/**
    Owns every value of one processor instance (and any holder node handed
    over with adopt) and reclaims the unreachable ones by mark and sweep.

    Roots are nodes pinned with addRoot: values that must outlive a tick, or
    holder nodes that mark what they hold. Everything reachable from a root
    survives a collection; everything else adopted is destroyed and returned
    to the pool.

    Small values die by the thousand every tick, so the sweep keeps the blocks
    of the two smallest value sizes (up to 24 and up to 32 bytes: numbers and
    MIDI events) on spare lists for the next ones instead of handing each back
    to the pool. It keeps no more of a size than were asked for since the
    previous collection, and at most a sixteenth of the pool in all; a request
    the pool cannot meet first gives every spare block back and tries again.

    Audio thread only (or while it is not running). Collect only between ticks,
    never while a value is held just by a local variable.
*/
class Heap
{
public:
    explicit Heap(rt::MemoryPool& pool) noexcept;

    /** Collects once more and returns the spare blocks; what is still pinned then stays in the pool. */
    ~Heap();

    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    rt::MemoryPool& getPool() const noexcept { return pool; }

    /** Takes ownership of a node allocated from this heap's pool (its address
        as allocated must be the node's most-derived object). */
    void adopt(VmNode* node) noexcept
    {
        node->setNext(objects);
        objects = node;
        ++count;
    }

    /**
        A block of at least `bytes` bytes for a node that will be adopted with
        adoptAllocated: a spare block of that size when there is one, else one
        from the pool. Throws rt::AllocError when the pool cannot meet it even
        with the spare blocks given back.
    */
    void* allocateNode(std::size_t bytes)
    {
        if (bytes <= largestSpareSize)
        {
            auto& list = spares[spareClassOf(bytes)];
            ++list.demand;

            if (auto* block = list.head)
            {
                list.head = block->next;
                --list.count;
                return block;
            }
        }

        return allocateFromPool(bytes);
    }

    /**
        Adopts a node built at the start of a block from allocateNode (`bytes`
        as asked for there) whose destructor has nothing to do: the collection
        drops it without calling the destructor and may keep its block for the
        next node of that size.
    */
    void adoptPlain(VmNode* node, std::size_t bytes) noexcept
    {
        if (bytes <= largestSpareSize)
            node->setSizeNote(1 + spareClassOf(bytes));
        else
            node->setSizeNote(plainNote);

        adopt(node);
    }

    /** Returns a block from allocateNode whose node was never adopted (its construction failed). */
    void freeNode(void* block) noexcept { pool.deallocate(block); }

    /** Pins a node as a root; a node may be pinned more than once; null is ignored.
        Throws rt::AllocError when the pool cannot hold the root record. */
    void addRoot(const VmNode* node);

    /** Removes the newest root record of this node; a node never pinned is ignored. */
    void removeRoot(const VmNode* node) noexcept;

    /** Mark from the roots, sweep the object list, unmark. Allocates nothing. */
    void collect() noexcept;

    int getNumObjects() const noexcept { return count; }

private:
    struct RootRecord
    {
        const VmNode* node;
        RootRecord* next;
    };

    struct SpareBlock
    {
        SpareBlock* next;
    };

    /** Blocks of one payload size kept for reuse, and how many of that size were asked for since the
        last collection. */
    struct SpareList
    {
        SpareBlock* head = nullptr;
        int count = 0;
        int demand = 0;
        int limit = 0;
    };

    static constexpr std::size_t smallestSpareSize = 24; // the pool's smallest payload
    static constexpr std::size_t largestSpareSize = 32;
    static constexpr int numSpareLists = 2;
    // The size note of a plain node too large for the spare lists.
    static constexpr int plainNote = numSpareLists + 1;

    static constexpr int spareClassOf(std::size_t bytes) noexcept
    {
        return bytes <= smallestSpareSize ? 0 : 1;
    }

    void* allocateFromPool(std::size_t bytes);

    void recycle(void* block, int sizeNote) noexcept
    {
        if (sizeNote != 0 && sizeNote != plainNote)
        {
            auto& list = spares[sizeNote - 1];

            if (list.count < list.demand && list.count < list.limit)
            {
                auto* spare = static_cast<SpareBlock*>(block);
                spare->next = list.head;
                list.head = spare;
                ++list.count;
                return;
            }
        }

        pool.deallocate(block);
    }

    void trimSpares(SpareList& list) noexcept;
    void releaseSpares() noexcept;

    rt::MemoryPool& pool;
    RootRecord* roots = nullptr;
    VmNode* objects = nullptr;
    int count = 0;
    SpareList spares[numSpareLists];
};

} // namespace vm
