#pragma once

#include "foundation/queues/SnapshotQueue.h"

#include <array>
#include <memory>

namespace mixer::nodes
{

/**
    A node's map from its 32 output slots to the channels of the processing
    buffer (-1 where the slot's bus is disabled), handed from the message
    thread to the audio thread as immutable copies.

    The message thread publishes a whole new map; the audio thread takes the
    newest with a pointer exchange and never waits. A message thread preempted
    in the middle of publishing therefore holds nothing the audio thread needs.
    The copy the audio thread holds stays alive until it takes a newer one.
*/
class ChannelMap
{
public:
    static constexpr int numSlots = 32;
    using Slots = std::array<int, numSlots>;

    /** Every slot unmapped. */
    ChannelMap() { publish(unmapped()); }

    /** Message thread: the map the audio thread takes from its next block on. Allocates. */
    void publish(const Slots& slots) { maps.post(std::make_unique<Slots>(slots)); }

    /** Message thread: the map published last. */
    const Slots& getPublished() const noexcept { return *maps.getNewestPosted(); }

    /** Audio thread: the newest map; no allocation, no lock, no wait. */
    const Slots& take() noexcept { return *maps.takeNewest(); }

    static Slots unmapped() noexcept
    {
        Slots slots;
        slots.fill(-1);
        return slots;
    }

private:
    SnapshotQueue<Slots> maps;
};

} // namespace mixer::nodes
