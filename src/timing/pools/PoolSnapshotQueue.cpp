/*
 * Builds a complete map of names and shared files before posting it, so the reader gets no
 * half-filled snapshot and no file data is copied.
 */
#include "timing/pools/PoolSnapshotQueue.h"

#include "timing/pools/MidiPool.h"

namespace midi
{
PoolSnapshotQueue::PoolSnapshotQueue(const Pool& poolToWatch) : pool(poolToWatch) {}

void PoolSnapshotQueue::publish()
{
    auto snapshot = std::make_unique<PoolSnapshot>();

    for (int i = 0; i < pool.getNumElements(); ++i)
    {
        auto* element = pool.getElement(i);
        (*snapshot)[element->getName().toStdString()] = element->getMidiFile();
    }

    post(std::move(snapshot));
}
} // namespace midi
