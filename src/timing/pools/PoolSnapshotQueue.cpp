#include "timing/pools/PoolSnapshotQueue.h"

#include "timing/pools/MidiPool.h"

namespace midi
{
PoolSnapshotQueue::PoolSnapshotQueue(const Pool& poolToWatch) : pool(poolToWatch)
{
    first = new Node(); // the list owns its nodes; freed in publish() and the destructor
    divider = first;
    last = first;
}

PoolSnapshotQueue::~PoolSnapshotQueue()
{
    while (first != nullptr)
    {
        auto* next = first->next.load();
        delete first;
        first = next;
    }
}

void PoolSnapshotQueue::publish()
{
    auto snapshot = std::make_unique<PoolSnapshot>();

    for (int i = 0; i < pool.getNumElements(); ++i)
    {
        auto* element = pool.getElement(i);
        (*snapshot)[element->getName().toStdString()] = element->getMidiFile();
    }

    auto* node = new Node();
    node->snapshot = std::move(snapshot);
    last.load()->next.store(node);
    last.store(node);
    std::atomic_thread_fence(std::memory_order_seq_cst);

    while (first != divider.load())
    {
        auto* old = first;
        first = first->next.load();
        delete old;
    }
}

void PoolSnapshotQueue::takeNewest() noexcept
{
    auto* reached = divider.load();

    if (reached == last.load())
        return;

    while (reached != last.load())
    {
        reached = reached->next.load();
        divider.store(reached);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }

    current = reached->snapshot.get();
}
} // namespace midi
