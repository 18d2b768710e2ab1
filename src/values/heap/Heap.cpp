#include "values/heap/Heap.h"

#include "foundation/memory/MemoryPool.h"

namespace vm
{

Heap::Heap(rt::MemoryPool& p) noexcept : pool(p)
{
    // A sixteenth of the pool at most, split between the two sizes.
    const auto budgetPerList = static_cast<std::size_t>(p.getSize()) / (16 * numSpareLists);
    spares[0].limit = static_cast<int>(budgetPerList / smallestSpareSize);
    spares[1].limit = static_cast<int>(budgetPerList / largestSpareSize);
}

Heap::~Heap()
{
    collect();
    releaseSpares();
}

void* Heap::allocateFromPool(std::size_t bytes)
{
    try
    {
        return pool.allocate(static_cast<int>(bytes));
    }
    catch (const rt::AllocError&)
    {
        bool anySpare = false;
        for (auto& list : spares)
            anySpare = anySpare || list.head != nullptr;

        if (!anySpare)
            throw;
    }

    releaseSpares();
    return pool.allocate(static_cast<int>(bytes));
}

void Heap::trimSpares(SpareList& list) noexcept
{
    while (list.count > list.demand)
    {
        auto* spare = list.head;
        list.head = spare->next;
        --list.count;
        pool.deallocate(spare);
    }
}

void Heap::releaseSpares() noexcept
{
    for (auto& list : spares)
    {
        const auto demand = list.demand;
        list.demand = 0;
        trimSpares(list);
        list.demand = demand;
    }
}

void Heap::addRoot(const VmNode* node)
{
    if (node == nullptr)
        return;

    auto* record = static_cast<RootRecord*>(pool.allocate(static_cast<int>(sizeof(RootRecord))));
    record->node = node;
    record->next = roots;
    roots = record;
}

void Heap::removeRoot(const VmNode* node) noexcept
{
    for (RootRecord *r = roots, *previous = nullptr; r != nullptr; previous = r, r = r->next)
    {
        if (r->node == node)
        {
            (previous != nullptr ? previous->next : roots) = r->next;
            pool.deallocate(r);
            return;
        }
    }
}

void Heap::collect() noexcept
{
    for (auto* r = roots; r != nullptr; r = r->next)
        r->node->setMarked(true);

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

            // Only the factory's plain values carry a size note: they start their blocks and
            // their destructors have nothing to do. A holder node may sit behind another base
            // class; free the block it was allocated as.
            const int sizeNote = node->getSizeNote();
            void* block = node;

            if (sizeNote == 0)
            {
                block = dynamic_cast<void*>(node);
                node->~VmNode();
            }

            recycle(block, sizeNote);
            --count;
        }

        node = next;
    }

    // Spares kept now serve the next interval; what it does not ask for goes back then.
    for (auto& list : spares)
    {
        trimSpares(list);
        list.demand = 0;
    }

    for (auto* r = roots; r != nullptr; r = r->next)
        r->node->setMarked(false);
}

} // namespace vm
