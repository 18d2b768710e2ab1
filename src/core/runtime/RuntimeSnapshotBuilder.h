#pragma once

#include "core/runtime/RuntimeSnapshot.h"

class ConnectionSet;
class Patch;

namespace graph
{
class Order;
}

namespace rt
{
class CommandQueue;
}

namespace types
{
class BroadcastFlag;
}

/**
    Compiles the patch into runtime snapshots for the sequencer module and
    posts them, with the connection changes and the release of removed
    operators, on the queues the core owns.

    The core calls rebuild() on the message thread whenever the patch
    broadcasts, when a graph transaction completes, and once while it sets up
    the engine modules (the core document's rebuildRuntimeSnapshot). Nothing
    is owned: every object handed in must outlive the builder. The connection
    set is the core's connection store (whose clean-up job runs under the
    message manager lock, so it never overlaps a rebuild).

    Wiring, in the core's document: make the builder from the patch, the
    connection store, the snapshot queue, the connection-change queue and the
    rt::Command queue; hand it the three graph::Order objects and the graph
    transaction flag; once the engine modules are set up, call rebuild() for
    the first snapshot.
*/
class RuntimeSnapshotBuilder
{
public:
    RuntimeSnapshotBuilder(Patch& patch, ConnectionSet& connections, RuntimeSnapshotQueue& snapshots,
                           ConnectionChangeQueue& connectionChanges, rt::CommandQueue& commands) noexcept;

    RuntimeSnapshotBuilder(const RuntimeSnapshotBuilder&) = delete;
    RuntimeSnapshotBuilder& operator=(const RuntimeSnapshotBuilder&) = delete;

    /** The orders the graph editor shows; any may be null. Message thread. */
    void setOrders(graph::Order* resetOrder, graph::Order* tickOrder, graph::Order* processingOrder) noexcept;

    /** While the flag is set (a graph transaction is open) rebuild() does nothing; null for none. */
    void setTransactionFlag(const types::BroadcastFlag* flag) noexcept { transaction = flag; }

    /**
        Message thread. Frees the connection records the audio thread is done
        with, brings the connection store up to date with the patch's cables,
        posts the retired records as one batch, posts the new snapshot unless it
        equals the last one posted (then the operators' error marks are
        cleared), and posts the removed operators' release command.
        Returns true when a snapshot was posted. Does nothing and returns false
        while a graph transaction is open. Allocation failures throw
        std::bad_alloc; what was posted before the failure stays posted.
    */
    bool rebuild();

    /** The snapshot posted last, or null. Message thread. */
    const RuntimeSnapshot* getLastPosted() const noexcept { return snapshots.getNewestPosted(); }

private:
    void updateOrders(const RuntimeSnapshot& snapshot, const RuntimeSnapshot* previous);

    Patch& patch;
    ConnectionSet& connections;
    RuntimeSnapshotQueue& snapshots;
    ConnectionChangeQueue& connectionChanges;
    rt::CommandQueue& commands;
    graph::Order* resetOrder = nullptr;
    graph::Order* tickOrder = nullptr;
    graph::Order* processingOrder = nullptr;
    const types::BroadcastFlag* transaction = nullptr;
};
