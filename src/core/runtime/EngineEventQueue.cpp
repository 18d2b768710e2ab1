/*
 * Passes events from many writers to one reader through a ring, with a locked vector behind it for
 * events the ring refuses. The pending flag ties the two together: a push that finds it set skips
 * the ring until a drain has emptied the vector. Writers off the audio thread enlarge a full
 * vector themselves and then retry.
 */
#include "core/runtime/EngineEventQueue.h"

#include <algorithm>

EngineEventQueue::EngineEventQueue(int capacity, int overflowReserve)
    : index(capacity), ring((size_t)capacity)
{
    // At least one place is reserved because push() grows by doubling, and doubling a capacity of
    // 0 would never make room.
    overflow.reserve((size_t)std::max(1, overflowReserve));
    overflowCapacity.store(overflow.capacity());
}

bool EngineEventQueue::tryPushToRing(const UgEvent& event) noexcept
{
    // Once an event waits in the overflow, later ones follow it there, so a
    // writer's events never overtake each other.
    if (overflowPending.load())
        return false;

    const auto start = index.reserve(1);
    if (start < 0)
        return false;

    ring[(size_t)index.slotOf(start)] = event;
    index.commit(start, 1);
    return true;
}

bool EngineEventQueue::tryPushToOverflow(const UgEvent& event, bool mayGrow) noexcept
{
    const SpinFlag::Holder holder(overflowLock);
    if (!mayGrow && overflow.size() == overflow.capacity())
        return false;

    overflow.push_back(event);
    overflowCapacity.store(overflow.capacity(), std::memory_order_relaxed);
    overflowPending.store(true);
    return true;
}

void EngineEventQueue::push(const UgEvent& event)
{
    if (tryPushToRing(event))
        return;

    // Each failed try doubles the room, say from 4096 to 8192 events, then tries again, since
    // other writers may have filled the new places first.
    while (!tryPushToOverflow(event, false))
    {
        // Grow outside the flag: the audio thread may be waiting for it in a drain.
        size_t wanted = 0;
        {
            const SpinFlag::Holder holder(overflowLock);
            wanted = overflow.capacity() * 2;
        }

        std::vector<UgEvent> bigger;
        bigger.reserve(wanted);
        {
            const SpinFlag::Holder holder(overflowLock);
            // Another thread may have grown the list while the flag was free; swapping then could
            // shrink it.
            if (overflow.capacity() < wanted)
            {
                bigger.assign(overflow.begin(), overflow.end());
                overflow.swap(bigger);
                overflowCapacity.store(overflow.capacity(), std::memory_order_relaxed);
            }
        }
        // The old storage is freed here, after the flag is released.
    }
}

void EngineEventQueue::pushFromAudioThread(const UgEvent& event) noexcept
{
    if (tryPushToRing(event))
        return;

    tryPushToOverflow(event, true);
}

void EngineEventQueue::pushAll(const UgEvent* events, int count)
{
    if (count <= 0)
        return;

    if (!overflowPending.load())
    {
        // One reservation keeps the batch contiguous in the ring. In the one-by-one fallback
        // below, other writers' events may land in between.
        const auto start = index.reserve(count);
        if (start >= 0)
        {
            for (int i = 0; i < count; ++i)
                ring[(size_t)index.slotOf(start + i)] = events[i];
            index.commit(start, count);
            return;
        }
    }

    for (int i = 0; i < count; ++i)
        push(events[i]);
}

void EngineEventQueue::drainInto(std::vector<UgEvent>& destination)
{
    // Read once, so that acquire and release stay paired. Events that reach the overflow after a
    // false reading wait for the next drain.
    const bool takeOverflow = overflowPending.load();
    if (takeOverflow)
        overflowLock.acquire();

    while (!index.isEmpty())
    {
        const auto position = index.getReadPosition();
        auto& slot = ring[(size_t)index.slotOf(position)];
        destination.push_back(slot);
        slot = UgEvent();
        index.advanceRead(1);
    }

    if (takeOverflow)
    {
        destination.insert(destination.end(), overflow.begin(), overflow.end());
        // Clearing keeps the vector's capacity, so room gained in a flood stays available.
        overflow.clear();
        overflowPending.store(false);
        overflowLock.release();
    }
}
