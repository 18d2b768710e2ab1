#pragma once

#include "values/VmNode.h"

namespace rt
{
class MemoryPool;
}

namespace vm
{

/**
    Owns every value of one processor instance (and any holder node handed
    over with adopt) and reclaims the unreachable ones by mark and sweep.

    Roots are nodes pinned with addRoot: values that must outlive a tick, or
    holder nodes that mark what they hold. Everything reachable from a root
    survives a collection; everything else adopted is destroyed and returned
    to the pool.

    Audio thread only (or while it is not running). Collect only between ticks,
    never while a value is held just by a local variable.
*/
class Heap
{
public:
    explicit Heap(rt::MemoryPool& pool) noexcept;

    /** Collects once more; what is still pinned then stays in the pool. */
    ~Heap();

    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    rt::MemoryPool& getPool() const noexcept { return pool; }

    /** Takes ownership of a node allocated from this heap's pool (its address
        as allocated must be the node's most-derived object). */
    void adopt(VmNode* node) noexcept;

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

    rt::MemoryPool& pool;
    RootRecord* roots = nullptr;
    VmNode* objects = nullptr;
    int count = 0;
};

} // namespace vm
