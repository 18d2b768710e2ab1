#pragma once

#include "foundation/queues/FifoIndex.h"

#include <memory>
#include <utility>
#include <vector>

namespace ui
{

/**
    Carries small framed byte messages from the audio thread to listeners on the
    message thread: a panel text display's text, a keyboard's lit keys.

    post() copies the bytes into a lock-free ring (any thread; it never
    allocates, locks or blocks, and drops a message that does not fit).
    dispatch() runs on the message thread from its owner's timer and hands each
    message to every listener registered for its target id.
*/
class MessageQueue
{
public:
    /** Receives the messages of the ids it is registered under, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** `data` is null when length is 0; it is valid only during the call. */
        virtual void handleMessage(int targetId, const void* data, int length) = 0;
    };

    /** An empty ring of `capacity` bytes. */
    explicit MessageQueue(int capacity);
    ~MessageQueue();

    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    /** Message thread. Registers `listener` for `targetId`; duplicates are kept. */
    void addListener(int targetId, Listener* listener);

    /** Message thread, not from inside a listener's call. Removes every
        registration of `listener`. */
    void removeListener(Listener* listener);

    /** Any thread. Queues `length` bytes for `targetId`; a message that does not
        fit (or a negative length) is dropped silently. */
    void post(int targetId, const void* data, int length) noexcept;

    /** Message thread. Delivers every message committed so far, in order; each
        reaches all its listeners before the next is read. A message whose id has
        no listener is dropped. */
    void dispatch();

    int getCapacity() const noexcept { return capacity; }

private:
    static constexpr int headerSize = 8;

    bool growScratch(int length) noexcept;

    const int capacity;
    std::vector<std::pair<int, Listener*>> listeners;
    FifoIndex index;
    std::unique_ptr<char[]> ring;
    char* scratch = nullptr;
    int scratchCapacity = 0;
};

} // namespace ui
