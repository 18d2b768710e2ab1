#pragma once

#include <atomic>
#include <memory>

/**
    Hands immutable payloads (runtime snapshots, batches of connection changes)
    from the message thread to the audio thread without a lock.

    A linked list of entries. The producer (message thread) appends behind the
    tail and, on every post, frees the entries the consumer has moved past,
    payload included; the consumer (audio thread) only steps its read position
    forward. The entry at the read position is never freed, so the payload the
    audio thread is working with stays alive until it takes a newer one. The
    audio thread therefore never allocates or frees memory here.

    Exactly one producer thread and one consumer thread. Not copyable.
*/
template <class Payload>
class SnapshotQueue
{
public:
    /** Message thread: a queue holding only its empty starting entry. */
    SnapshotQueue() : head(new Entry()) // the queue owns its entries; freed in post() and the destructor
    {
        tail = head;
        readPosition.store(head, std::memory_order_seq_cst);
    }

    /** The consumer must have stopped: frees every entry and payload. */
    ~SnapshotQueue()
    {
        while (head != nullptr)
        {
            auto* next = head->next.load(std::memory_order_relaxed);
            delete head;
            head = next;
        }
    }

    SnapshotQueue(const SnapshotQueue&) = delete;
    SnapshotQueue& operator=(const SnapshotQueue&) = delete;

    /**
        Message thread: appends the payload (null is ignored), then frees the
        entries the consumer has passed. Throws std::bad_alloc, leaving the queue
        as it was, when the entry cannot be made.
    */
    void post(std::unique_ptr<Payload> payload)
    {
        if (payload == nullptr)
            return;

        auto* entry = new Entry();
        entry->payload = std::move(payload);
        tail->next.store(entry, std::memory_order_seq_cst);
        tail = entry;
        freePassed();
    }

    /** Message thread: the payload posted last (alive until a later post), or null. */
    const Payload* getNewestPosted() const noexcept { return tail->payload.get(); }

    /** Message thread: frees the entries the consumer has passed, without posting. */
    void freePassed()
    {
        auto* reached = readPosition.load(std::memory_order_seq_cst);

        while (head != reached)
        {
            auto* old = head;
            head = head->next.load(std::memory_order_seq_cst);
            delete old;
        }
    }

    //==============================================================================
    /**
        Audio thread: steps to the newest entry and returns its payload; with
        nothing new, the payload taken before (null before the first). Valid
        until the next call.
    */
    Payload* takeNewest() noexcept
    {
        auto* reached = readPosition.load(std::memory_order_relaxed);

        while (auto* next = reached->next.load(std::memory_order_seq_cst))
            reached = next;

        readPosition.store(reached, std::memory_order_seq_cst);
        return reached->payload.get();
    }

    /**
        Audio thread: hands every payload posted since the last call, oldest
        first, to fn, stepping past each one after fn returned. If fn throws,
        the payload it was given is already passed and the rest stay pending.
    */
    template <class Function>
    void takeEach(Function&& fn)
    {
        auto* reached = readPosition.load(std::memory_order_relaxed);

        while (auto* next = reached->next.load(std::memory_order_seq_cst))
        {
            reached = next;
            readPosition.store(reached, std::memory_order_seq_cst);
            fn(*reached->payload);
        }
    }

    /** Audio thread: the oldest payload not yet taken, without taking it; null when none. */
    Payload* peekNext() const noexcept
    {
        auto* next = readPosition.load(std::memory_order_relaxed)->next.load(std::memory_order_seq_cst);
        return next != nullptr ? next->payload.get() : nullptr;
    }

    /**
        Audio thread: steps past the oldest payload not yet taken and returns it;
        null when none. Valid until a later post finds the consumer past it.
    */
    Payload* takeNext() noexcept
    {
        auto* next = readPosition.load(std::memory_order_relaxed)->next.load(std::memory_order_seq_cst);
        if (next == nullptr)
            return nullptr;

        readPosition.store(next, std::memory_order_seq_cst);
        return next->payload.get();
    }

    /** Audio thread: whether something was posted that the consumer has not taken. */
    bool hasPending() const noexcept
    {
        return readPosition.load(std::memory_order_relaxed)->next.load(std::memory_order_seq_cst) != nullptr;
    }

    /** Audio thread: the payload at the read position, or null. */
    Payload* getCurrent() const noexcept
    {
        return readPosition.load(std::memory_order_relaxed)->payload.get();
    }

private:
    struct Entry
    {
        std::unique_ptr<Payload> payload;
        std::atomic<Entry*> next{nullptr};
    };

    Entry* head;                      // producer only
    Entry* tail;                      // producer only
    std::atomic<Entry*> readPosition; // written by the consumer, read by the producer when freeing
};
