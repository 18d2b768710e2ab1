#include "sequencers/PatternsSnapshotQueue.h"

#include "patterns/Patterns.h"

#include <algorithm>

PatternsSnapshotQueue::~PatternsSnapshotQueue() = default;

void PatternsSnapshotQueue::push(std::unique_ptr<RtPatterns> snapshot)
{
    if (snapshot == nullptr)
        return;

    // A snapshot still pending was never seen by the audio thread: the exchange
    // makes sure it cannot take it any more, so it can go, its removed patterns
    // passing to the newer one.
    if (auto* skipped = pending.exchange(nullptr, std::memory_order_seq_cst))
    {
        snapshot->adoptRemoved(*skipped);
        published.erase(std::find_if(published.begin(), published.end(),
                                     [skipped](const auto& s) { return s.get() == skipped; }));
    }

    published.push_back(std::move(snapshot));
    pending.store(published.back().get(), std::memory_order_seq_cst);
    freePassed();
}

void PatternsSnapshotQueue::freePassed()
{
    auto* current = inUse.load(std::memory_order_seq_cst);
    auto found = std::find_if(published.begin(), published.end(),
                              [current](const auto& s) { return s.get() == current; });

    if (found != published.end())
        published.erase(published.begin(), found);
}

const RtPatterns* PatternsSnapshotQueue::take() noexcept
{
    // A plain load first: most ticks find nothing new, and an exchange would
    // take the cache line for writing on every one of them.
    if (pending.load(std::memory_order_acquire) == nullptr)
        return latest;

    if (auto* next = pending.exchange(nullptr, std::memory_order_seq_cst))
    {
        latest = next;
        inUse.store(next, std::memory_order_seq_cst);
    }

    return latest;
}
