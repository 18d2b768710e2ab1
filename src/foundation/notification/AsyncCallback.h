#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

/**
    A hand-over from any thread to the message thread.

    Any thread raises the pending flag with triggerAsync(): one byte store and a
    full fence, no lock, no allocation, no call out, so the audio thread may do it.
    A timer on the message thread looks at the flag on each tick and, when it was
    raised, clears it and calls handleAsyncCallback(). Raising the flag several
    times between two ticks gives one call.

    Construct and destroy on the message thread (a JUCE MessageManager must exist);
    the timer runs from construction to destruction.
*/
class AsyncCallback : public juce::Timer
{
public:
    /** Starts the timer with the given interval in milliseconds. */
    explicit AsyncCallback(int intervalMilliseconds);

    /** Stops the timer; a raised flag is then never delivered. */
    ~AsyncCallback() override;

    AsyncCallback(const AsyncCallback&) = delete;
    AsyncCallback& operator=(const AsyncCallback&) = delete;

    /** Any thread, lock-free: asks for a call of handleAsyncCallback() at the next tick. */
    void triggerAsync() noexcept;

    /** Message thread: takes the flag and, when it was raised, calls handleAsyncCallback() now rather than at
        the next tick; true when it did. Lets a caller with a faster clock of its own deliver early. */
    bool deliverIfPending();

    /** Message thread: the timer's tick, deliverIfPending(). */
    void timerCallback() final;

protected:
    /** Message thread. */
    virtual void handleAsyncCallback() = 0;

private:
    // Sequentially consistent: the store is the full fence that makes everything
    // the raising thread wrote before it visible to the message thread.
    std::atomic<std::uint8_t> pending{0};
};
