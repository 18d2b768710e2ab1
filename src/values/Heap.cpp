/*
 * Keeps adopted nodes in an intrusive list and pinned nodes in a separate list of records taken
 * from the same pool. A collection marks through the root records, unlinks and destroys whatever
 * stayed unmarked, then clears the marks through the same roots. The next collection relies on
 * that last pass, because a mark left behind would keep a dead node alive.
 */
#include "values/Heap.h"

#include "foundation/MemoryPool.h"

namespace vm
{

Heap::Heap(rt::MemoryPool& p) noexcept : pool(p) {}

Heap::~Heap()
{
    collect();
}

void Heap::adopt(VmNode* node) noexcept
{
    node->setNext(objects);
    objects = node;
    ++count;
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
        // Read the link first, as the node may be destroyed below.
        auto* next = node->getNext();

        if (node->isMarked())
        {
            survivor = node;
        }
        else
        {
            // The last kept node must skip the dead one; with none kept yet, the list head moves
            // instead.
            if (survivor != nullptr)
                survivor->setNext(next);
            else
                objects = next;

            // A holder node may sit behind another base class; free the block it was allocated as.
            void* block = dynamic_cast<void*>(node);
            // The block address had to be taken before this call, since dynamic_cast needs a
            // living object.
            node->~VmNode();
            pool.deallocate(block);
            --count;
        }

        node = next;
    }

    for (auto* r = roots; r != nullptr; r = r->next)
        r->node->setMarked(false);
}

} // namespace vm
