#pragma once

#include "values/heap/VmNode.h"

#include <cstdint>

class Outlet;

namespace dataflow
{
class CallState;
}

namespace rt
{
class MemoryPool;
}

namespace vm
{
class Object;
}

namespace operators
{

/**
    A queue of values that leave through an outlet after a number of ticks:
    a value pushed with delay d is sent at the (d + 1)-th tick() after the
    push, values due in one tick in the order they were pushed.

    Entries come from the real-time pool, so nothing touches the general
    heap. The line is a heap node: whoever owns it pins it as a root (or has
    the heap adopt it), so that the values it holds survive collections.
    Audio thread only.
*/
class DelayLine final : public vm::VmNode
{
public:
    explicit DelayLine(rt::MemoryPool& pool) noexcept : pool(pool) {}
    ~DelayLine() override { clear(); }

    /** Queues the value; throws rt::AllocError when the pool is full (the line is unchanged). */
    void push(const vm::Object* value, std::int64_t delay);

    /** Counts every entry down by one tick and sends, in order, those whose count was already 0. */
    void tick(Outlet& outlet, dataflow::CallState& state);

    /** Drops every entry without sending it. */
    void clear() noexcept;

    bool isEmpty() const noexcept { return head == nullptr; }

    void setMarked(bool mark) const override;

private:
    struct Entry
    {
        std::int64_t remaining;
        const vm::Object* value;
        Entry* next;
    };

    rt::MemoryPool& pool;
    Entry* head = nullptr;
    Entry* tail = nullptr;
};

} // namespace operators
