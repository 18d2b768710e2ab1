#pragma once

#include "foundation/queues/FifoIndex.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dataflow
{
class CallState;
}

/** A small fixed-size event for the audio thread, copied by value. */
struct InnerEvent
{
    double value = 0.0;          ///< the numeric argument: a pattern index, a controller value, a position
    std::int32_t target = 0;     ///< the id of the addressed object (for kind 2 an operator's persistent id)
    std::uint8_t flag = 0;       ///< a per-kind option
    std::uint8_t kind = 0;       ///< selects the handler
    std::uint8_t subCommand = 0; ///< the action within the kind
    std::uint8_t reserved = 0;   ///< always 0
};
static_assert(sizeof(InnerEvent) == 16, "an inner event is a 16-byte record");

namespace events
{

/**
    Carries InnerEvents from any thread to the audio thread, where they are
    dispatched inside a patch tick to the handler registered for their kind
    (1 controller mappings, 2 an operator through the sequencer module, 3 the
    real-time playlist).

    Posting and dispatching copy events by value and never allocate, lock or
    block. The queue holds 2048 events; a full queue loses new events. It starts
    disabled: its owner enables it when processing is prepared.
*/
class InnerEventQueue
{
public:
    static constexpr int capacity = 2048;

    /** What receives the events of one kind, on the audio thread. */
    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void handleInnerEvent(const InnerEvent& event, dataflow::CallState& context) = 0;
    };

    InnerEventQueue() noexcept;

    InnerEventQueue(const InnerEventQueue&) = delete;
    InnerEventQueue& operator=(const InnerEventQueue&) = delete;

    /** Any thread; a full fence follows the write. */
    void setEnabled(bool shouldBeEnabled) noexcept;
    bool isEnabled() const noexcept;

    /** Message thread, while nothing dispatches. Replaces or adds the handler of
        `kind` (0 to 255; other kinds can never be carried and are ignored). */
    void setHandler(int kind, Handler* handler) noexcept;

    /** Message thread, while nothing dispatches. Unmaps every kind mapped to it. */
    void removeHandler(Handler* handler) noexcept;

    /** Any thread. Returns 1 when the event was queued, 0 without posting when
        disabled, -1 when the queue is full (the event is lost). */
    int post(const InnerEvent& event) noexcept;

    /** Any thread. Posts all the events together, in order, or none of them when
        the queue cannot take them all. Returns like post(). */
    int postAll(const std::vector<InnerEvent>& events) noexcept;

    /** The audio thread. Hands every committed event, in order, to its kind's
        handler; events of a kind without handler are dropped. Events that a
        handler posts meanwhile are dispatched in the same call. Returns true
        when at least one event reached a handler. */
    bool dispatch(dataflow::CallState& context);

    /** The dispatching thread. Drops every committed event. */
    void clear() noexcept;

private:
    FifoIndex index;
    std::array<InnerEvent, capacity> ring;
    std::array<Handler*, 256> handlers{};
    std::atomic<bool> enabled{false};
};

} // namespace events
