/*
 * Passes parsed trees between two threads through a linked list: push() appends and frees what has
 * been passed, takeNewest() walks to the end and publishes where it stands.
 */
#include "operators/panel/LiteralQueue.h"

LiteralQueue::LiteralQueue() : oldest(new Entry()), newest(oldest), readPosition(oldest) {}

LiteralQueue::~LiteralQueue()
{
    // This also frees the entry the consumer stands on, so neither thread may still be using the
    // queue.
    while (oldest != nullptr)
    {
        auto* next = oldest->next.load(std::memory_order_relaxed);
        delete oldest;
        oldest = next;
    }
}

void LiteralQueue::push(std::unique_ptr<vm::ValueNode> tree)
{
    auto* entry = new Entry();
    entry->tree = std::move(tree);
    entry->number = nextNumber++;
    // The entry is filled before it is linked, so a consumer that reaches it sees its tree and
    // number.
    newest->next.store(entry, std::memory_order_seq_cst);
    newest = entry;

    // Only entries strictly before the consumer's position are free: it may still read the one it stands on.
    auto* standing = readPosition.load(std::memory_order_seq_cst);
    while (oldest != standing)
    {
        auto* next = oldest->next.load(std::memory_order_relaxed);
        delete oldest;
        oldest = next;
    }
}

const LiteralQueue::Entry& LiteralQueue::takeNewest() noexcept
{
    auto* entry = readPosition.load(std::memory_order_relaxed);
    while (auto* next = entry->next.load(std::memory_order_acquire))
        entry = next;
    readPosition.store(entry, std::memory_order_seq_cst);
    return *entry;
}
