#pragma once

#include "values/literals/ValueNode.h"

#include <atomic>
#include <cstdint>
#include <memory>

/**
    Hands parsed value literals from the message thread, which parses them, to
    the audio thread, which builds values from them on the value heap.

    A singly linked list: the producer (message thread) appends entries and
    frees those the consumer has passed; the consumer (audio thread) steps to
    the newest entry and keeps standing on it, so the tree it builds from stays
    alive until a newer one is taken. Entries carry increasing numbers, so the
    consumer can tell a new entry from the one its value was built from. No
    locks; the consumer never allocates or frees.
*/
class LiteralQueue
{
public:
    /** One parsed text: its tree, or none (empty text, or one the operator refused). */
    struct Entry
    {
        std::unique_ptr<vm::ValueNode> tree;
        std::uint64_t number = 0;
        std::atomic<Entry*> next{nullptr};
    };

    /** Starts with one entry without tree, numbered 0. */
    LiteralQueue();
    ~LiteralQueue();

    LiteralQueue(const LiteralQueue&) = delete;
    LiteralQueue& operator=(const LiteralQueue&) = delete;

    /** Message thread: appends an entry (the tree may be null), then frees the passed entries. */
    void push(std::unique_ptr<vm::ValueNode> tree);

    /** Audio thread: steps past every appended entry and answers the newest (never null). */
    const Entry& takeNewest() noexcept;

private:
    Entry* oldest;
    Entry* newest;
    std::atomic<Entry*> readPosition;
    std::uint64_t nextNumber = 1;
};
