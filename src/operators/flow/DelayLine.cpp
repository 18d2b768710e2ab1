/*
 * Keeps waiting values in a doubly linked list sorted by due tick: push links each entry in at its
 * place, and tick counts up and takes from the head whatever has fallen due. Pool memory is
 * returned when an entry is sent or dropped.
 */
#include "operators/flow/DelayLine.h"

#include "foundation/memory/MemoryPool.h"
#include "patch/cables/Outlet.h"

#include <limits>
#include <new>

namespace operators
{

void DelayLine::push(const vm::Object* value, std::int64_t delay)
{
    constexpr auto latest = std::numeric_limits<std::int64_t>::max();
    const auto wait = delay > 0 ? delay : 0;
    // With ticks at 10 and a delay of 3, due is 14, reached by the fourth tick from now. A delay
    // too large to add is capped at the latest tick instead of overflowing.
    const auto due = wait < latest - ticks - 1 ? ticks + 1 + wait : latest;

    auto* entry = new (pool.allocate(static_cast<int>(sizeof(Entry)))) Entry{due, value, nullptr, nullptr};

    // After every entry due no later, so that values due together leave in push order.
    auto* before = tail;
    while (before != nullptr && before->due > due)
        before = before->previous;

    entry->previous = before;
    entry->next = before != nullptr ? before->next : head;
    if (entry->next != nullptr)
        entry->next->previous = entry;
    else
        tail = entry;
    if (before != nullptr)
        before->next = entry;
    else
        head = entry;
}

void DelayLine::tick(Outlet& outlet, dataflow::CallState& state)
{
    ++ticks;

    // Values pushed while this walk sends fall due at a later tick, so it ends.
    while (head != nullptr && head->due <= ticks)
    {
        auto* entry = head;
        head = entry->next;
        if (head != nullptr)
            head->previous = nullptr;
        else
            tail = nullptr;

        const auto* value = entry->value;
        // The entry is unlinked and freed before the send, so the list is already consistent if
        // the receiver pushes into this line again.
        pool.deallocate(entry);
        outlet.send(value, state);
    }
}

void DelayLine::clear() noexcept
{
    while (head != nullptr)
    {
        auto* next = head->next;
        pool.deallocate(head);
        head = next;
    }
    tail = nullptr;
}

void DelayLine::setMarked(bool mark) const
{
    if (!changeMark(mark))
        return;
    for (auto* entry = head; entry != nullptr; entry = entry->next)
        if (entry->value != nullptr)
            entry->value->setMarked(mark);
}

} // namespace operators
