/*
 * Events are copied into a fixed ring by posting threads and handed to per-kind handlers by one
 * dispatching thread. Posting checks the enabled flag, reserves positions, fills their slots and
 * only then commits, which makes the events visible to dispatch(). The handler table has no lock,
 * so it must not change while dispatch() runs.
 */
#include "foundation/queues/InnerEventQueue.h"

namespace events
{

InnerEventQueue::InnerEventQueue() noexcept : index(capacity) {}

void InnerEventQueue::setEnabled(bool shouldBeEnabled) noexcept
{
    enabled.store(shouldBeEnabled, std::memory_order_seq_cst);
}

bool InnerEventQueue::isEnabled() const noexcept
{
    return enabled.load(std::memory_order_seq_cst);
}

void InnerEventQueue::setHandler(int kind, Handler* handler) noexcept
{
    if (kind >= 0 && kind < static_cast<int>(handlers.size()))
        handlers[static_cast<std::size_t>(kind)] = handler;
}

void InnerEventQueue::removeHandler(Handler* handler) noexcept
{
    for (auto& h : handlers)
        if (h == handler)
            h = nullptr;
}

int InnerEventQueue::post(const InnerEvent& event) noexcept
{
    if (!isEnabled())
        return 0;

    const auto start = index.reserve(1);

    if (start < 0)
        return -1;

    ring[static_cast<std::size_t>(index.slotOf(start))] = event;
    index.commit(start, 1);
    return 1;
}

int InnerEventQueue::postAll(const std::vector<InnerEvent>& events) noexcept
{
    if (!isEnabled())
        return 0;

    // Checked before the cast below, so that a huge size cannot shrink to a small int and be
    // accepted.
    if (events.size() > static_cast<std::size_t>(capacity))
        return -1;

    const auto count = static_cast<int>(events.size());
    const auto start = index.reserve(count);

    if (start < 0)
        return -1;

    // Each position is mapped on its own because the run may wrap: three events from position 2047
    // land in slots 2047, 0 and 1.
    for (int i = 0; i < count; ++i)
        ring[static_cast<std::size_t>(index.slotOf(start + i))] = events[static_cast<std::size_t>(i)];

    index.commit(start, count);
    return 1;
}

bool InnerEventQueue::dispatch(dataflow::CallState& context)
{
    bool handled = false;

    while (!index.isEmpty())
    {
        // The slot is released before the handler runs, so the handler may post.
        const auto event = ring[static_cast<std::size_t>(index.slotOf(index.getReadPosition()))];
        index.advanceRead(1);

        // kind is an 8-bit value and the table has 256 entries, so the lookup needs no range
        // check.
        if (auto* handler = handlers[event.kind])
        {
            handler->handleInnerEvent(event, context);
            handled = true;
        }
    }

    return handled;
}

void InnerEventQueue::clear() noexcept
{
    while (!index.isEmpty())
        index.advanceRead(1);
}

} // namespace events
