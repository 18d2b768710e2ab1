#pragma once

#include "foundation/queues/FifoIndex.h"
#include "foundation/queues/SpinFlag.h"
#include "ugen/engine/UgEvent.h"

#include <atomic>
#include <vector>

/**
    The core's queue of engine events: host MIDI turned into note, controller
    and parameter events on the audio thread, and the events the message
    thread posts (mark-all after a new document). Many writers, one reader: the
    audio thread, which drains it into the engine once per slice.

    The ring is lock-free. When it is full, or while earlier events still wait
    in the overflow, an event goes to the overflow list under a one-byte spin
    flag, so every writer's events reach the reader in the order it posted them
    and nothing is dropped. The overflow's room is reserved ahead: the audio
    thread never allocates in ordinary use, and writers on other threads grow
    the overflow outside the flag, so the reader never waits for an allocation.
*/
class EngineEventQueue
{
public:
    /** A ring of `capacity` events and room for `overflowReserve` more in the overflow. */
    explicit EngineEventQueue(int capacity = 4096, int overflowReserve = 4096);

    EngineEventQueue(const EngineEventQueue&) = delete;
    EngineEventQueue& operator=(const EngineEventQueue&) = delete;

    /** Any thread but the audio thread. May allocate, outside the spin flag,
        when the overflow's reserved room is used up.
    */
    void push(const UgEvent& event);

    /** The audio thread. Allocates only when the ring and the whole reserved
        overflow are full (a flood that never ends in a drain); never drops.
    */
    void pushFromAudioThread(const UgEvent& event) noexcept;

    /** Any thread but the audio thread: reserves all positions at once when
        the ring has room for the whole batch, else posts them one by one.
    */
    void pushAll(const UgEvent* events, int count);

    /** The audio thread: appends every waiting event to `destination` in
        order (ring first, then the overflow) and empties the queue.
    */
    void drainInto(std::vector<UgEvent>& destination);

    int getCapacity() const noexcept { return index.getCapacity(); }

    /** Any thread: the room the overflow holds without allocating. */
    size_t getOverflowCapacity() const noexcept { return overflowCapacity.load(std::memory_order_relaxed); }

private:
    bool tryPushToRing(const UgEvent& event) noexcept;
    bool tryPushToOverflow(const UgEvent& event, bool mayGrow) noexcept;

    FifoIndex index;
    std::vector<UgEvent> ring;
    std::vector<UgEvent> overflow;
    std::atomic<size_t> overflowCapacity{0};
    SpinFlag overflowLock;
    std::atomic<bool> overflowPending{false};
};
