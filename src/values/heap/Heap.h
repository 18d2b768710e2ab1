#pragma once

#include "foundation/memory/MemoryPool.h"
#include "values/heap/VmNode.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace vm
{

/**
    Owns every value of one processor instance (and any holder node handed
    over with adopt) and reclaims the unreachable ones by mark and sweep.

    Roots are nodes pinned with addRoot: values that must outlive a tick, or
    holder nodes that mark what they hold. Everything reachable from a root
    survives a collection; everything else is destroyed and returned.

    Small values die by the thousand every tick, so the plain ones (numbers and
    MIDI events: no destructor work, at most 32 bytes) live apart from the
    object list, in slabs of 64 slots of one size taken from the pool. A slab
    keeps a word with a bit per slot in use and one with a bit per slot marked
    (a value in a slab names it in its link word, and marking it sets its bit
    there too): making a value takes the lowest free slot of the first slab with
    room, and the sweep keeps the bits in use that are marked, two words per
    slab instead of a read of every slot or a walk through a linked list. The
    lowest run of free slots of that slab (the whole slab when it is empty) is
    claimed at once and its slots handed out in order by a bump pointer, which
    is the same order at the cost of a compare and an add; the sweep first
    gives back the claimed slots not yet handed out. Empty slabs
    beyond what the interval since the previous collection asked for (and
    beyond a sixteenth of the pool in all) go back to the pool; a request the
    pool cannot meet first gives every empty slab back and tries again, and a
    plain value that finds no slab takes a block of its own from the pool.

    Audio thread only (or while it is not running). Collect only between ticks,
    never while a value is held just by a local variable.
*/
class Heap
{
public:
    /** The largest plain value that a slab holds. */
    static constexpr std::size_t largestSlotSize = SlabMarks::largeSlotSize;

    explicit Heap(rt::MemoryPool& pool) noexcept;

    /** Collects once more and returns the empty slabs; what is still pinned then stays in the pool. */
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
        A block of at least `bytes` bytes from the pool for a node that will be adopted. Throws
        rt::AllocError when the pool cannot meet it even with the empty slabs given back.
    */
    void* allocateNode(std::size_t bytes) { return allocateFromPool(bytes); }

    /**
        Builds and owns a plain value: one whose destructor has nothing to do, whose VmNode
        starts the object and that fits a slab slot. Throws rt::AllocError when neither a slab
        nor the pool has room.
    */
    template <class T, class... Args>
    T* makePlain(Args&&... args)
    {
        static_assert(sizeof(T) <= largestSlotSize, "a slab slot holds at most 32 bytes");
        static_assert(alignof(T) <= 8, "slab slots are aligned to 8 bytes");
        static_assert(std::is_nothrow_constructible_v<T, Args&&...>, "a plain value cannot fail to build");

        constexpr int kind = kindOf(sizeof(T));
        auto& slabs = kinds[kind];

        // Counted already: the slots of a claim were counted with it. The next slot of the claim is
        // the common case: it is taken without a null test.
        if (slabs.next != slabs.end)
        {
            void* slot = slabs.next;
            slabs.next += slotSizeOf(kind);
            return inSlab(new (slot) T(std::forward<Args>(args)...), slabs.claimLink);
        }

        return makePlainElsewhere<T, std::decay_t<Args>...>(args...);
    }

    /** makePlain() while the claimed slab has a slot left, which needs no call; else null (and
        nothing made). */
    template <class T, class... Args>
    T* makePlainIfClaimed(Args&&... args) noexcept
    {
        static_assert(sizeof(T) <= largestSlotSize, "a slab slot holds at most 32 bytes");
        static_assert(alignof(T) <= 8, "slab slots are aligned to 8 bytes");
        static_assert(std::is_nothrow_constructible_v<T, Args&&...>, "a plain value cannot fail to build");

        constexpr int kind = kindOf(sizeof(T));
        auto& slabs = kinds[kind];
        if (slabs.next == slabs.end)
            return nullptr;

        void* slot = slabs.next;
        slabs.next += slotSizeOf(kind);
        return inSlab(new (slot) T(std::forward<Args>(args)...), slabs.claimLink);
    }

    /**
        makePlain() once the claimed slab is used up. Out of line and handing back the finished
        value, so that a caller keeps nothing of its own across the call: an operator that makes
        a value and sends it then saves no registers for this rare path on every call.
    */
    template <class T, class... Args>
    [[gnu::noinline]] T* makePlainElsewhere(Args... args)
    {
        constexpr int kind = kindOf(sizeof(T));
        auto& slabs = kinds[kind];

        std::uintptr_t slabLink = 0;
        if (void* slot = takeSlot<slotSizeOf(kind)>(slabs, slabLink))
            return inSlab(new (slot) T(args...), slabLink);

        auto* value = new (allocateFromPool(sizeof(T))) T(args...);
        adoptPlain(value);
        return value;
    }

    /** Adopts a node from allocateNode whose destructor has nothing to do: the collection frees
        its block without calling the destructor. */
    void adoptPlain(VmNode* node) noexcept
    {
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

    /** Mark from the roots, sweep the slabs and the object list, unmark. Allocates nothing. */
    void collect() noexcept;

    int getNumObjects() const noexcept
    {
        int objects = count;
        for (const auto& kind : kinds)
            objects -= unclaimedSlots(kind);
        return objects;
    }

    /** Counts the collections so far: a value remembered since the same count has not been freed. */
    std::uint32_t getNumCollections() const noexcept { return collections; }

private:
    // Roots lie side by side, a block of them at a time: a collection walks them twice, and a
    // list of single records would cost a dependent load for each.
    static constexpr int rootsPerBlock = 30;

    struct RootBlock
    {
        RootBlock* previous;
        int used;
        const VmNode* nodes[rootsPerBlock];
    };

    /** Calls visit(node) for every root record. */
    template <class Visit>
    void forEachRoot(Visit&& visit) const noexcept
    {
        for (const auto* block = roots; block != nullptr; block = block->previous)
            for (int i = 0; i < block->used; ++i)
                visit(block->nodes[i]);
    }

    static constexpr int slotsPerSlab = 64;
    static constexpr std::uint64_t fullSlab = ~std::uint64_t(0);

    struct Slab
    {
        Slab* next;
        // Bit i set: slot i holds a value.
        std::uint64_t used;
        // Last, right before the slots, where a value's link word finds it.
        SlabMarks marks;

        unsigned char* slots() noexcept { return reinterpret_cast<unsigned char*>(this + 1); }
    };

    static_assert(sizeof(Slab) == 2 * sizeof(void*) + sizeof(SlabMarks), "the slots follow the marks");

    /** The link bits of the values of a slab: its marks' address and the note that they are in one. */
    static std::uintptr_t slabLinkOf(Slab* slab) noexcept
    {
        return reinterpret_cast<std::uintptr_t>(&slab->marks) | VmNode::slabNoteBits;
    }

    /** Names the value's slab in its link word (which the constructor has just written, so that
        the two stores become one). */
    template <class T>
    static T* inSlab(T* value, std::uintptr_t slabLink) noexcept
    {
        static_cast<VmNode*>(value)->link |= slabLink;
        return value;
    }

    /** The number of bits set; the build targets processors without a population-count
        instruction, where the builtin is a library call. */
    static int countBits(std::uint64_t bits) noexcept
    {
        bits -= (bits >> 1) & 0x5555555555555555ULL;
        bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
    }

    /** The slabs of one slot size, in the order they were made. */
    struct SlabKind
    {
        // A run of free slots of one slab, claimed at once and handed out in order; equal when
        // none are left.
        unsigned char* next = nullptr;
        unsigned char* end = nullptr;
        // The slab of the claimed run, whose next free run the next claim takes; null after a collection.
        Slab* claimedSlab = nullptr;
        // slabLinkOf the claimed slab.
        std::uintptr_t claimLink = 0;
        std::size_t slotSize = 0;
        Slab* first = nullptr;
        Slab* last = nullptr;
        // No slab before this one has a free slot.
        Slab* cursor = nullptr;
        // Slots asked for since the last collection, counting a claimed slab's slots all at once.
        int demand = 0;
        // The most free slots kept in empty slabs after a collection.
        int limit = 0;
    };

    static constexpr int numKinds = 2;
    static_assert(numKinds == 2, "SlabMarks::mark tells two slot sizes apart");
    static constexpr std::size_t smallSlotSize = SlabMarks::smallSlotSize;
    // The size note of a plain node with a pool block of its own (VmNode::slabNote is that of one in a slab).
    static constexpr int plainNote = 1;

    static constexpr int kindOf(std::size_t bytes) noexcept { return bytes <= smallSlotSize ? 0 : 1; }
    static constexpr std::size_t slotSizeOf(int kind) noexcept
    {
        return kind == 0 ? smallSlotSize : largestSlotSize;
    }

    /** A slot once the claim has none left: claims the next run of free slots of the claimed slab,
        else of the first slab with room, and hands out its first; null when neither a slab nor the
        pool has room. */
    template <std::size_t slotSize>
    void* takeSlot(SlabKind& kind, std::uintptr_t& slabLink) noexcept
    {
        auto* slab = kind.claimedSlab;

        if (slab == nullptr || slab->used == fullSlab)
        {
            slab = kind.cursor;

            if (slab == nullptr || slab->used == fullSlab)
            {
                slab = findRoom(kind);

                if (slab == nullptr)
                {
                    ++kind.demand;
                    return nullptr;
                }
            }
        }

        claimRun(kind, slab);
        slabLink = kind.claimLink;
        void* slot = kind.next;
        kind.next += slotSize;
        return slot;
    }

    /** The bits of `length` slots from slot `start` on. */
    static std::uint64_t runBits(int start, int length) noexcept
    {
        return (length == slotsPerSlab ? ~std::uint64_t(0) : (std::uint64_t(1) << length) - 1) << start;
    }

    /**
        Marks the lowest run of free slots of a slab (which has one) in use and claims it, counted
        all at once, so that the values made from it count nothing each; a collection gives back
        what the claim has not handed out. An empty slab is one run; after a collection most slabs
        hold a few survivors and so a few runs, each then handed out by bump.
    */
    void claimRun(SlabKind& kind, Slab* slab) noexcept
    {
        const auto free = ~slab->used;
        const int start = __builtin_ctzll(free);
        const auto from = free >> start;
        const int length = ~from == 0 ? slotsPerSlab : __builtin_ctzll(~from);
        slab->used |= runBits(start, length);
        kind.demand += length;
        count += length;
        kind.next = slab->slots() + static_cast<std::size_t>(start) * kind.slotSize;
        kind.end = kind.next + static_cast<std::size_t>(length) * kind.slotSize;
        kind.claimedSlab = slab;
        kind.claimLink = slabLinkOf(slab);
    }

    /** The claimed slots not yet handed out: in use by the bits and counted, yet empty. */
    static int unclaimedSlots(const SlabKind& kind) noexcept
    {
        return static_cast<int>(static_cast<std::size_t>(kind.end - kind.next) / kind.slotSize);
    }

    /** Gives the claimed slab's slots not yet handed out back to its bit word. */
    void releaseClaim(SlabKind& kind) noexcept;

    /** The first slab from the cursor on with a free slot, else a new one; null when the pool is full. */
    Slab* findRoom(SlabKind& kind) noexcept;
    void* allocateFromPool(std::size_t bytes);
    void sweepSlabs(SlabKind& kind) noexcept;
    /** Gives back empty slabs while more than `keep` free slots would remain. */
    void releaseEmptySlabs(SlabKind& kind, int keep) noexcept;
    void sweepObjects() noexcept;

    rt::MemoryPool& pool;
    // The newest block; only it may have room.
    RootBlock* roots = nullptr;
    VmNode* objects = nullptr;
    int count = 0;
    std::uint32_t collections = 0;
    SlabKind kinds[numKinds];
};

} // namespace vm
