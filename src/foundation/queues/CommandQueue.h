#pragma once

#include "foundation/queues/RtCommand.h"

#include <atomic>
#include <memory>

namespace rt
{

/**
    The commands waiting for the audio thread: one producer (the message thread),
    one consumer (the audio thread), no lock.

    A singly linked list with three positions: first (the oldest node still alive,
    producer's), divider (the last node the audio thread consumed, consumer's) and
    last (the newest node, producer's). The producer allocates and frees every node,
    so the consumer never touches the heap. A command lives until the audio thread
    has consumed a later one; the divider's node always survives.
*/
class CommandQueue
{
public:
    /** Message thread: a queue holding only the empty starting node. */
    CommandQueue();

    /** Message thread, with the audio thread no longer draining: deletes every node and command. */
    ~CommandQueue();

    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    /**
        Message thread: appends the command (a null one ends the drain that reaches
        it) and then frees the nodes, with their commands, that the audio thread has
        moved past.
    */
    void post(std::unique_ptr<Command> command);

    /** A place in the queue: the newest command posted when it was taken. */
    class Mark
    {
    private:
        friend class CommandQueue;
        friend void runCommandQueue(CommandQueue& queue, Mark upTo);
        explicit Mark(const void* nodeToUse) noexcept : node(nodeToUse) {}
        const void* node;
    };

    /**
        Audio thread: the newest command posted so far. Taken before reading the
        conditions a command waits for (changes the message thread posts ahead of
        it), so that a command posted after that reading is not run with them.
    */
    Mark markNewest() const noexcept { return Mark(last.load()); }

private:
    friend void runCommandQueue(CommandQueue& queue);
    friend void runCommandQueue(CommandQueue& queue, Mark upTo);

    struct Node
    {
        std::unique_ptr<Command> command;
        std::atomic<Node*> next{nullptr};
    };

    void reclaimConsumed();

    Node* first;
    std::atomic<Node*> divider; // written by the consumer only
    std::atomic<Node*> last;    // written by the producer only
};

/**
    Audio thread: executes the queued commands in order until the queue is empty or
    a null command is met. Allocates nothing, takes no lock.
*/
void runCommandQueue(CommandQueue& queue);

/**
    Audio thread: as runCommandQueue, but stops after the command the mark names;
    later ones stay queued. The mark must be taken since the last drain.
*/
void runCommandQueue(CommandQueue& queue, CommandQueue::Mark upTo);

} // namespace rt
