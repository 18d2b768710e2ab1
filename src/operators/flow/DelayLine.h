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
    push (a negative delay counts as 0), values due in one tick in the order
    they were pushed.

    Entries are kept in the order they fall due, each with the tick count at
    which it does, so a tick costs only the values it sends, however many
    wait; a push walks back from the latest entry, which is where values with
    a steady delay belong.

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

    /** Counts one tick and sends, in order, the values that fall due with it. */
    void tick(Outlet& outlet, dataflow::CallState& state);

    /** Drops every entry without sending it. */
    void clear() noexcept;

    bool isEmpty() const noexcept { return head == nullptr; }

    void setMarked(bool mark) const override;

private:
    struct Entry
    {
        std::int64_t due;
        const vm::Object* value;
        Entry* previous;
        Entry* next;
    };

    rt::MemoryPool& pool;
    Entry* head = nullptr;
    Entry* tail = nullptr;
    std::int64_t ticks = 0;
};

} // namespace operators
