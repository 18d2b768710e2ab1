#pragma once

#include "foundation/queues/SnapshotQueue.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class Connection;
class Operator;

/**
    The patch compiled for the audio thread: which operators exist, the order
    in which they are reset and processed, which of them take part in which
    per-tick or per-block call, and where every outlet's values go.

    Built on the message thread from the patch's operators and the live
    connection records (RuntimeSnapshotBuilder), never changed after it is
    posted, then read by the sequencer module on the audio thread. The snapshot
    owns none of the operators or connections it points at: the snapshot
    machinery keeps them alive while a posted snapshot may still use them.

    Which list an operator joins follows the flags it declared at construction:
    beginBlock (block start), the tick bracket (tick hooks), afterConnect
    (memory sharing), tick, reset, periodic maintenance (collection hints),
    argument edits delivered on the audio thread, and preTick (poll).
*/
class RuntimeSnapshot
{
public:
    /** The connections of one operator's outlets, by outlet index, each list in delivery order. */
    using OutletRoutes = std::map<int, std::vector<Connection*>>;

    /**
        Message thread. Builds the snapshot of the given operators (in the patch's
        order, a macro before its contents) and live connections. Connections
        whose source operator is not among the operators are left out.
    */
    static std::unique_ptr<RuntimeSnapshot> build(const std::vector<Operator*>& operators,
                                                  const std::set<Connection*>& connections,
                                                  bool refreshArguments);

    /**
        Same operators, same lists in the same order and the same routes.
        Operators are compared by identity; refreshArguments and the reset and
        tick id lists are not compared.
    */
    bool equals(const RuntimeSnapshot& other) const;

    /** The operator with that id, or null. Any thread reading a posted snapshot. */
    Operator* findOperator(int id) const noexcept;
    /** The routes of an operator's outlets, or null when none of them is connected. */
    const OutletRoutes* findRoutes(const Operator* source) const noexcept;

    std::vector<Operator*> operators;
    std::map<int, Operator*> operatorsById;
    std::vector<int> resetOrderIds;
    std::vector<int> tickOrderIds;
    std::vector<int> processingOrderIds;
    std::vector<Operator*> blockStartList;
    std::vector<Operator*> tickHookList;
    std::vector<Operator*> memoryShareList;
    std::vector<Operator*> tickList;
    std::vector<Operator*> resetList;
    std::vector<Operator*> argumentList;
    std::vector<Operator*> pollList;
    std::map<const Operator*, OutletRoutes> routes;
    std::vector<Operator*> collectionHintList;
    bool refreshArguments = false;
};

/** Runtime snapshots on their way to the sequencer module. */
using RuntimeSnapshotQueue = SnapshotQueue<RuntimeSnapshot>;

/**
    Connection records the snapshot rebuild retired, in one batch: the audio
    thread sends the notes each still holds as note-offs, unlinks it from its
    source's outlet and marks it finished, so that the message thread may free it.
*/
using ConnectionChangeBatch = std::vector<Connection*>;
using ConnectionChangeQueue = SnapshotQueue<ConnectionChangeBatch>;
