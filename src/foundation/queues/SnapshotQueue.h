#pragma once

#include <atomic>
#include <memory>
#include <utility>

/**
    Hands immutable payloads (runtime snapshots, batches of connection changes,
    pattern and pool snapshots) from the message thread to the audio thread
    without a lock.

    A list of entries, oldest first. The producer (message thread) appends and
    then publishes the newest entry in one atomic word; the consumer (audio
    thread) claims what was published by exchanging that word for null, and
    steps its read position forward over what it claimed. On every post the
    producer frees the entries the consumer has moved past, payload included.
    The entry at the read position is never freed, so the payload the audio
    thread is working with stays alive until it takes a newer one. The audio
    thread therefore never allocates or frees memory here.

    postReplacingUntaken() keeps a consumer that does not run from piling up
    payloads: what the consumer never claimed can be taken back, since the
    exchange decides between the two sides who has it.

    Exactly one producer thread and one consumer thread. Not copyable.
*/
template <class Payload>
class SnapshotQueue
{
public:
    /** Message thread: a queue holding only its empty starting entry. */
    SnapshotQueue() : oldest(new Entry()) // the queue owns its entries; freed in post() and the destructor
    {
        newest = oldest;
        claimedUpTo = oldest;
        readPosition.store(oldest, std::memory_order_seq_cst);
    }

    /** The consumer must have stopped: frees every entry and payload. */
    ~SnapshotQueue()
    {
        while (oldest != nullptr)
            delete std::exchange(oldest, oldest->newer);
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

        append(makeEntry(std::move(payload)));
        freePassed();
    }

    /**
        Message thread: like post(), but when the consumer has not claimed the
        payload posted last, takes it back first and hands it, with the new one,
        to adopt(takenBack, replacement) before freeing it. Posts made while the
        consumer does not run thus keep one pending payload, not one per post.
        Meant for a consumer that only takes the newest; adopt must not throw.
    */
    template <class Adopt>
    void postReplacingUntaken(std::unique_ptr<Payload> payload, Adopt&& adopt)
    {
        if (payload == nullptr)
            return;

        auto entry = makeEntry(std::move(payload));

        // The exchange makes sure that the consumer cannot claim the entry any more.
        if (published.exchange(nullptr, std::memory_order_seq_cst) != nullptr)
        {
            const std::unique_ptr<Entry> takenBack(std::exchange(newest, beforeNewest));
            newest->newer = nullptr;
            adopt(*takenBack->payload, *entry->payload);
        }

        append(std::move(entry));
        freePassed();
    }

    /** Message thread: the payload posted last (alive until a later post), or null. */
    const Payload* getNewestPosted() const noexcept { return newest->payload.get(); }

    /** Message thread: frees the entries the consumer has passed, without posting. */
    void freePassed()
    {
        auto* reached = readPosition.load(std::memory_order_seq_cst);

        while (oldest != reached)
            delete std::exchange(oldest, oldest->newer);
    }

    /** Message thread: how many payloads are alive (in use, pending or not yet freed). */
    int getNumAlive() const noexcept
    {
        int alive = 0;

        for (auto* entry = oldest; entry != nullptr; entry = entry->newer)
            alive += entry->payload != nullptr ? 1 : 0;

        return alive;
    }

    //==============================================================================
    /**
        Audio thread: steps to the newest entry and returns its payload; with
        nothing new, the payload taken before (null before the first). Valid
        until the next call.
    */
    Payload* takeNewest() noexcept
    {
        claim();
        readPosition.store(claimedUpTo, std::memory_order_seq_cst);
        return claimedUpTo->payload.get();
    }

    /**
        Audio thread: hands every payload posted since the last call, oldest
        first, to fn, stepping past each one after fn returned. If fn throws,
        the payload it was given is already passed and the rest stay pending.
    */
    template <class Function>
    void takeEach(Function&& fn)
    {
        while (auto* payload = takeNext())
            fn(*payload);
    }

    /** Audio thread: the oldest payload not yet taken, without taking it; null when none. */
    Payload* peekNext() const noexcept
    {
        auto* next = nextClaimed();
        return next != nullptr ? next->payload.get() : nullptr;
    }

    /**
        Audio thread: steps past the oldest payload not yet taken and returns it;
        null when none. Valid until a later post finds the consumer past it.
    */
    Payload* takeNext() noexcept
    {
        auto* next = nextClaimed();
        if (next == nullptr)
            return nullptr;

        readPosition.store(next, std::memory_order_seq_cst);
        return next->payload.get();
    }

    /** Audio thread: whether something was posted that the consumer has not taken. */
    bool hasPending() const noexcept
    {
        return readPosition.load(std::memory_order_relaxed) != claimedUpTo ||
               published.load(std::memory_order_seq_cst) != nullptr;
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
        // Written by the producer before the entry it points to is published; the consumer
        // follows it only up to what it claimed, so the two never touch it at once.
        Entry* newer = nullptr;
    };

    static std::unique_ptr<Entry> makeEntry(std::unique_ptr<Payload> payload)
    {
        auto entry = std::make_unique<Entry>();
        entry->payload = std::move(payload);
        return entry;
    }

    void append(std::unique_ptr<Entry> entry) noexcept
    {
        beforeNewest = newest;
        newest->newer = entry.get();
        newest = entry.release();
        published.store(newest, std::memory_order_seq_cst);
    }

    // Consumer: everything published up to now becomes the consumer's to step over.
    void claim() const noexcept
    {
        // A plain load first: most ticks find nothing new, and an exchange would
        // take the cache line for writing on every one of them.
        if (published.load(std::memory_order_acquire) == nullptr)
            return;

        if (auto* upTo = published.exchange(nullptr, std::memory_order_seq_cst))
            claimedUpTo = upTo;
    }

    // Consumer: the entry after the read position, claiming first; null when none.
    Entry* nextClaimed() const noexcept
    {
        claim();
        auto* reached = readPosition.load(std::memory_order_relaxed);
        return reached != claimedUpTo ? reached->newer : nullptr;
    }

    Entry* oldest;                 // producer only
    Entry* newest;                 // producer only
    Entry* beforeNewest = nullptr; // producer only; valid while the newest is not claimed
    // The newest entry not yet claimed, or null. Mutable, like the consumer's claimedUpTo:
    // claiming is bookkeeping, even in peekNext().
    mutable std::atomic<Entry*> published{nullptr};
    mutable Entry* claimedUpTo;       // consumer only
    std::atomic<Entry*> readPosition; // written by the consumer, read by the producer when freeing
};
