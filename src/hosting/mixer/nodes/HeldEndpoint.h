#pragma once

#include "foundation/queues/SpinFlag.h"

#include <memory>

namespace mixer::nodes
{

/**
    The MIDI device endpoint (a MidiSource or a MidiSink) a node holds: chosen
    on the message thread, used on the processing thread.

    A one-byte spin flag guards the pair of pointers; it is held only for the
    swap or for one use on the processing thread, and an endpoint whose last
    owner was the node dies after the flag is released, so the processing
    thread never waits for a destructor. change() counts the node as one of
    the endpoint's users (retain and release); set() does not.
*/
template <class Endpoint>
class HeldEndpoint
{
public:
    HeldEndpoint() = default;
    HeldEndpoint(const HeldEndpoint&) = delete;
    HeldEndpoint& operator=(const HeldEndpoint&) = delete;

    /** Message thread: holds next; a change retains next, then releases the endpoint held before. */
    void change(std::shared_ptr<Endpoint> next)
    {
        // The previous endpoint stays alive until its use is released, even if its registry dropped it.
        const auto previous = swap(next);
        if (next == previous)
            return;

        if (next != nullptr)
            next->retain();
        if (previous != nullptr)
            previous->release();
    }

    /** Message thread: holds the endpoint without counting uses. */
    void set(std::shared_ptr<Endpoint> endpoint) { swap(std::move(endpoint)); }

    /** Message thread: holds nothing, releasing the use of the endpoint held before. */
    void releaseUse() { change(nullptr); }

    Endpoint* get() const noexcept { return held; }

    /** Processing thread: calls fn with the held endpoint, if any, under the flag. */
    template <class Function>
    void use(Function&& fn) noexcept
    {
        const SpinFlag::Holder hold(flag);
        if (held != nullptr)
            fn(*held);
    }

private:
    std::shared_ptr<Endpoint> swap(std::shared_ptr<Endpoint> endpoint) noexcept
    {
        const SpinFlag::Holder hold(flag);
        held = endpoint.get();
        owner.swap(endpoint);
        return endpoint;
    }

    SpinFlag flag;
    Endpoint* held = nullptr;
    std::shared_ptr<Endpoint> owner;
};

} // namespace mixer::nodes
