#pragma once

#include <atomic>
#include <memory>

#include <juce_core/juce_core.h>

/**
    Hands payloads from one producer thread (the message thread) to one
    consumer thread (the audio thread) without either side waiting.

    A singly linked list that is never empty: it starts with one entry without
    payload. The producer links a filled entry at the tail and then frees every
    entry the consumer has moved past; the consumer moves its read position
    entry by entry and takes each payload. The entry at the read position, and
    so the payload taken last, stays allocated until a later post finds the
    consumer past it: the consumer may keep reading that payload.

    The consumer side allocates, frees, locks and blocks nothing.
*/
template <typename Payload>
class KeyHandOverList
{
public:
    KeyHandOverList()
    {
        head = tail = new Entry();
        readPosition.store(head, std::memory_order_seq_cst);
    }

    /** Frees every entry with its payload. Neither side may be using the list. */
    ~KeyHandOverList()
    {
        while (head != nullptr)
        {
            auto* next = head->next.load(std::memory_order_relaxed);
            delete head;
            head = next;
        }
    }

    /** Producer thread: appends the payload (never null), then frees what the consumer has passed. */
    void post(std::unique_ptr<Payload> payload)
    {
        auto* entry = new Entry();
        entry->payload = std::move(payload);
        tail->next.store(entry, std::memory_order_release);
        tail = entry;
        std::atomic_thread_fence(std::memory_order_seq_cst);

        auto* const reading = readPosition.load(std::memory_order_acquire);
        while (head != reading)
        {
            auto* next = head->next.load(std::memory_order_relaxed);
            delete head;
            head = next;
        }
    }

    /** Consumer thread: the payload the next takeNext() would take; null when nothing is posted. */
    const Payload* peekNext() const noexcept
    {
        auto* next = readPosition.load(std::memory_order_relaxed)->next.load(std::memory_order_acquire);
        return next != nullptr ? next->payload.get() : nullptr;
    }

    /** Consumer thread: moves past the oldest entry not yet taken and returns its payload; null when none. */
    const Payload* takeNext() noexcept
    {
        auto* next = readPosition.load(std::memory_order_relaxed)->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return nullptr;

        readPosition.store(next, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return next->payload.get();
    }

    /** Consumer thread: the payload taken last; null before the first take. */
    const Payload* lastTaken() const noexcept
    {
        return readPosition.load(std::memory_order_relaxed)->payload.get();
    }

private:
    struct Entry
    {
        std::unique_ptr<Payload> payload;
        std::atomic<Entry*> next{nullptr};
    };

    Entry* head = nullptr;            // producer: the oldest entry still allocated
    Entry* tail = nullptr;            // producer: the newest entry
    std::atomic<Entry*> readPosition; // consumer writes, producer reads

    JUCE_DECLARE_NON_COPYABLE(KeyHandOverList)
};
