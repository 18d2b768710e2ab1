#include "foundation/queues/CommandQueue.h"

namespace rt
{

// Every position change below is a sequentially consistent store: the full fence
// publishes a node's contents before the other side can reach it.

CommandQueue::CommandQueue() : first(new Node()), divider(first), last(first) {}

CommandQueue::~CommandQueue()
{
    while (first != nullptr)
    {
        auto* node = first;
        first = node->next.load();
        delete node;
    }
}

void CommandQueue::post(std::unique_ptr<Command> command)
{
    auto* node = new Node();
    node->command = std::move(command);

    last.load()->next.store(node);
    last.store(node);

    reclaimConsumed();
}

void CommandQueue::reclaimConsumed()
{
    auto* consumed = divider.load();

    while (first != consumed)
    {
        auto* node = first;
        first = node->next.load();
        delete node;
    }
}

void runCommandQueue(CommandQueue& queue)
{
    runCommandQueue(queue, queue.markNewest());
}

void runCommandQueue(CommandQueue& queue, CommandQueue::Mark upTo)
{
    // The divider only moves forward along the list and the marked node was in it
    // already: the drain reaches it before any later node.
    for (;;)
    {
        auto* current = queue.divider.load();

        if (current == upTo.node)
            return;

        auto* node = current->next.load();

        // A mark taken since the last drain is reached before the queue runs dry; running dry means a
        // stale mark, a caller's mistake, and draining stops there.
        jassert(node != nullptr);
        if (node == nullptr)
            return;

        queue.divider.store(node);

        auto* command = node->command.get();

        if (command == nullptr)
            return;

        command->execute();
    }
}

} // namespace rt
