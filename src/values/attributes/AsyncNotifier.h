#pragma once

#include "values/attributes/Attribute.h"

#include <atomic>
#include <cstdint>

class AsyncBroadcaster;

/**
    Counts the changes of its attribute and raises an asynchronous broadcaster's
    pending flag; calls nobody and allocates nothing, so any thread (the audio
    thread included) may change an attribute that carries only this kind.

    The message thread later compares the count with the one it saw last
    (AttributeSubscriptions) and reacts once however many changes happened.
*/
class AsyncNotifier : public Attribute::Notifier
{
public:
    /** The broadcaster is not owned and may be null; it must outlive the notifier. */
    explicit AsyncNotifier(AsyncBroadcaster* broadcaster = nullptr) noexcept;

    /** Any thread. The count only moves forward (it wraps after 2^32 changes). */
    std::int32_t getChangeCount() const noexcept { return changeCount.load(std::memory_order_seq_cst); }

    /** Any thread, lock-free: counts, then raises the broadcaster's flag with a full fence. */
    void notify(Attribute& changed) override;

private:
    std::atomic<std::int32_t> changeCount{0};
    AsyncBroadcaster* broadcaster;
};
