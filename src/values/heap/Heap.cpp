#include "values/heap/Heap.h"

#include "foundation/memory/MemoryPool.h"

namespace vm
{

Heap::Heap(rt::MemoryPool& p) noexcept : pool(p)
{
    for (int kind = 0; kind < numKinds; ++kind)
        kinds[kind].slotSize = slotSizeOf(kind);

    // Empty slabs kept across a collection: a sixteenth of the pool at most, split between the sizes.
    const auto budgetPerKind = static_cast<std::size_t>(p.getSize()) / (16 * numKinds);
    for (auto& kind : kinds)
        kind.limit = static_cast<int>(budgetPerKind / kind.slotSize);
}

Heap::~Heap()
{
    collect();

    for (auto& kind : kinds)
        releaseEmptySlabs(kind, 0);
}

Heap::Slab* Heap::findRoom(SlabKind& kind) noexcept
{
    for (auto* slab = kind.cursor; slab != nullptr; slab = slab->next)
    {
        if (slab->used != fullSlab)
        {
            kind.cursor = slab;
            return slab;
        }
    }

    void* block = nullptr;
    try
    {
        block = pool.allocate(static_cast<int>(sizeof(Slab) + slotsPerSlab * kind.slotSize));
    }
    catch (const rt::AllocError&)
    {
        return nullptr;
    }

    auto* slab = new (block) Slab{nullptr, 0, {0, kind.slotSize}};
    (kind.last != nullptr ? kind.last->next : kind.first) = slab;
    kind.last = slab;
    kind.cursor = slab;
    return slab;
}

void* Heap::allocateFromPool(std::size_t bytes)
{
    try
    {
        return pool.allocate(static_cast<int>(bytes));
    }
    catch (const rt::AllocError&)
    {
        bool anyEmpty = false;
        for (auto& kind : kinds)
            for (auto* slab = kind.first; slab != nullptr && !anyEmpty; slab = slab->next)
                anyEmpty = slab->used == 0;

        if (!anyEmpty)
            throw;
    }

    for (auto& kind : kinds)
        releaseEmptySlabs(kind, 0);

    return pool.allocate(static_cast<int>(bytes));
}

void Heap::releaseEmptySlabs(SlabKind& kind, int keep) noexcept
{
    int freeSlots = 0;
    for (auto* slab = kind.first; slab != nullptr; slab = slab->next)
        freeSlots += slotsPerSlab - countBits(slab->used);

    Slab* previous = nullptr;
    for (auto* slab = kind.first; slab != nullptr;)
    {
        auto* next = slab->next;

        if (slab->used == 0 && freeSlots - slotsPerSlab >= keep)
        {
            (previous != nullptr ? previous->next : kind.first) = next;
            pool.deallocate(slab);
            freeSlots -= slotsPerSlab;
        }
        else
        {
            previous = slab;
        }

        slab = next;
    }

    kind.last = previous;
    kind.cursor = kind.first;
}

void Heap::addRoot(const VmNode* node)
{
    if (node == nullptr)
        return;

    if (roots == nullptr || roots->used == rootsPerBlock)
    {
        // Empty slabs go back first when the pool is short: a block holds more than one record.
        auto* block = static_cast<RootBlock*>(allocateFromPool(sizeof(RootBlock)));
        block->previous = roots;
        block->used = 0;
        roots = block;
    }

    roots->nodes[roots->used++] = node;
}

void Heap::removeRoot(const VmNode* node) noexcept
{
    // Records of one node are alike: whichever is found, the newest record in the newest block
    // takes its place, and an emptied block goes back to the pool.
    for (auto* block = roots; block != nullptr; block = block->previous)
    {
        for (int i = block->used; --i >= 0;)
        {
            if (block->nodes[i] == node)
            {
                block->nodes[i] = roots->nodes[roots->used - 1];

                if (--roots->used == 0)
                {
                    auto* emptied = roots;
                    roots = emptied->previous;
                    pool.deallocate(emptied);
                }

                return;
            }
        }
    }
}

void Heap::releaseClaim(SlabKind& kind) noexcept
{
    auto* slab = kind.claimedSlab;
    kind.claimedSlab = nullptr;

    if (kind.next == kind.end)
        return;

    const int start = static_cast<int>(static_cast<std::size_t>(kind.next - slab->slots()) / kind.slotSize);
    const int unclaimed = unclaimedSlots(kind);
    slab->used &= ~runBits(start, unclaimed);
    kind.demand -= unclaimed;
    count -= unclaimed;
    kind.next = kind.end = nullptr;
}

void Heap::sweepSlabs(SlabKind& kind) noexcept
{
    static_assert(slotsPerSlab == 64, "a slab's use is one word");

    // The claimed slots not yet handed out hold no value: they go back to the bit word first.
    releaseClaim(kind);

    for (auto* slab = kind.first; slab != nullptr; slab = slab->next)
    {
        const auto dead = slab->used & ~slab->marks.marked;

        if (dead != 0)
        {
            slab->used &= ~dead;
            count -= countBits(dead);
        }

        // Ready for the next collection: the unmarking after this sweep leaves the word alone.
        slab->marks.marked = 0;
    }

    // Empty slabs kept now serve the next interval; what it does not ask for goes back then.
    releaseEmptySlabs(kind, kind.demand < kind.limit ? kind.demand : kind.limit);
    kind.demand = 0;
}

void Heap::sweepObjects() noexcept
{
    VmNode* survivor = nullptr;

    for (auto* node = objects; node != nullptr;)
    {
        auto* next = node->getNext();

        if (node->isMarked())
        {
            survivor = node;
        }
        else
        {
            if (survivor != nullptr)
                survivor->setNext(next);
            else
                objects = next;

            // A holder node may sit behind another base class: free the block it was allocated as.
            // Plain nodes start their blocks and their destructors have nothing to do.
            void* block = node;

            if (node->getSizeNote() != plainNote)
            {
                block = dynamic_cast<void*>(node);
                node->~VmNode();
            }

            pool.deallocate(block);
            --count;
        }

        node = next;
    }
}

void Heap::collect() noexcept
{
    ++collections;

    forEachRoot([](const VmNode* node) { node->setMarked(true); });

    for (auto& kind : kinds)
        sweepSlabs(kind);

    sweepObjects();

    forEachRoot([](const VmNode* node) { node->setMarked(false); });
}

} // namespace vm
