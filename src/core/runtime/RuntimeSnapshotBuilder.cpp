/*
 * Compares the patch as it stands with what was last handed to the audio thread and sends the
 * differences across on three queues. The order of posting matters: retired connection records
 * first, then the snapshot, then the command that empties deleted operators, because
 * SequencerModule holds commands back while it sees changes or a snapshot pending. The order
 * objects are refreshed on the way from the same snapshot.
 */
#include "core/runtime/RuntimeSnapshotBuilder.h"

#include "core/runtime/GraphOrder.h"
#include "foundation/notification/BroadcastFlag.h"
#include "foundation/queues/CommandQueue.h"
#include "patch/dataflow/CleanOperatorRtCommand.h"
#include "patch/cables/ConnectionSet.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"

RuntimeSnapshotBuilder::RuntimeSnapshotBuilder(Patch& patchToBuild, ConnectionSet& connectionStore,
                                               RuntimeSnapshotQueue& snapshotQueue,
                                               ConnectionChangeQueue& connectionChangeQueue,
                                               rt::CommandQueue& commandQueue) noexcept
    : patch(patchToBuild), connections(connectionStore), snapshots(snapshotQueue),
      connectionChanges(connectionChangeQueue), commands(commandQueue)
{
}

void RuntimeSnapshotBuilder::setOrders(graph::Order* reset, graph::Order* tick,
                                       graph::Order* processing) noexcept
{
    resetOrder = reset;
    tickOrder = tick;
    processingOrder = processing;
}

bool RuntimeSnapshotBuilder::rebuild()
{
    // Leaving before anything is taken from the patch keeps its created and deleted operators for
    // the first rebuild after the transaction closes.
    if (transaction != nullptr && transaction->get())
        return false;

    auto cables = std::vector<patch::CableId>(patch.getCables().begin(), patch.getCables().end());
    const auto implicitCables = connections.findImplicitCables(patch);
    cables.insert(cables.end(), implicitCables.begin(), implicitCables.end());

    connections.freeFinished();
    auto retired = connections.update(cables, patch);

    bool refreshArguments = false;

    // One new operator with arguments is enough: the flag makes the snapshot's first tick apply
    // pending arguments for its whole argumentList.
    for (auto* op : patch.takeCreatedOperators())
        refreshArguments = refreshArguments || op->hasGraphFlag(Operator::hasArguments);

    const auto operators = patch.getAllOperators();
    auto snapshot = RuntimeSnapshot::build(operators, connections.getLive(), refreshArguments);
    // The queue owns this snapshot and a post may free it, so updateOrders() and equals() have to
    // be done with it before post().
    const auto* previous = snapshots.getNewestPosted();

    updateOrders(*snapshot, previous);

    // Retired records go out before the snapshot that no longer holds them: the
    // audio thread applies a batch before it installs the next snapshot.
    if (!retired.empty())
        connectionChanges.post(std::make_unique<ConnectionChangeBatch>(std::move(retired)));
    else
        connectionChanges.freePassed();

    bool posted = false;

    if (previous == nullptr || !snapshot->equals(*previous))
    {
        snapshots.post(std::move(snapshot));
        posted = true;

        for (auto* op : operators)
            op->clearErrorFlags(0);
    }
    else
    {
        // post() frees passed entries itself; with nothing posted they are freed here.
        snapshots.freePassed();
    }

    auto removed = patch.takeDeletedOperators();

    if (!removed.empty())
        commands.post(std::make_unique<CleanOperatorRtCommand>(std::move(removed)));

    return posted;
}

void RuntimeSnapshotBuilder::updateOrders(const RuntimeSnapshot& snapshot, const RuntimeSnapshot* previous)
{
    const auto update =
        [previous](graph::Order* order, const std::vector<int>& ids, const std::vector<int>* previousIds)
    {
        // Without a previous snapshot previousIds is null, and the short circuit keeps it from
        // being dereferenced. Ids {1, 2} after {2, 1} lead to setOrder(); {2, 1} again doesn't.
        if (order != nullptr && (previous == nullptr || ids != *previousIds))
            order->setOrder(ids);
    };

    update(resetOrder, snapshot.resetOrderIds, previous != nullptr ? &previous->resetOrderIds : nullptr);
    update(tickOrder, snapshot.tickOrderIds, previous != nullptr ? &previous->tickOrderIds : nullptr);
    update(processingOrder, snapshot.processingOrderIds,
           previous != nullptr ? &previous->processingOrderIds : nullptr);
}
