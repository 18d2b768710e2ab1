#include "operators/flow/DelayLine.h"

#include "foundation/memory/MemoryPool.h"
#include "patch/Outlet.h"

#include <new>

namespace operators
{

void DelayLine::push(const vm::Object* value, std::int64_t delay)
{
    auto* entry = new (pool.allocate(static_cast<int>(sizeof(Entry)))) Entry{delay, value, nullptr};
    if (tail != nullptr)
        tail->next = entry;
    else
        head = entry;
    tail = entry;
}

void DelayLine::tick(Outlet& outlet, dataflow::CallState& state)
{
    // Entries pushed while this walk sends (they can only be appended) wait for the next tick.
    const Entry* const last = tail;
    Entry* previous = nullptr;
    for (auto* entry = head; entry != nullptr;)
    {
        const bool wasLast = entry == last;
        if (entry->remaining-- > 0)
        {
            previous = entry;
        }
        else
        {
            auto* next = entry->next;
            if (previous != nullptr)
                previous->next = next;
            else
                head = next;
            if (tail == entry)
                tail = previous;

            const auto* value = entry->value;
            pool.deallocate(entry);
            outlet.send(value, state);
        }

        if (wasLast)
            break;
        entry = previous != nullptr ? previous->next : head;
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
