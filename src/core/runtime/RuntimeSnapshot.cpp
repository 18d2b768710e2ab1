/*
 * Compiles the patch into flat operator lists and sorted outlet routes. Building runs in a fixed
 * sequence: operators are indexed by id and handed to the order builder, the lists are filled from
 * the resulting orders, and the routes are then sorted by processing position. Operators and
 * connections are held as plain pointers, so two snapshots compare equal only when they refer to
 * the same objects.
 */
#include "core/runtime/RuntimeSnapshot.h"

#include "core/runtime/OrderBuilder.h"
#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "patch/pins/Pins.h"

#include <algorithm>
#include <limits>

namespace
{
int inletPosition(const Operator* destination, int inletKey)
{
    // The -1 for a missing destination or inlet list sorts ahead of real inlet indices, which
    // start at 0.
    if (destination == nullptr || destination->getInlets() == nullptr)
        return -1;

    return destination->getInlets()->indexOf(inletKey);
}

// Destinations the processing order does not know go last.
int orderPosition(const OrderBuilder& order, int id)
{
    const int position = order.getPosition(id);
    return position >= 0 ? position : std::numeric_limits<int>::max();
}
} // namespace

std::unique_ptr<RuntimeSnapshot> RuntimeSnapshot::build(const std::vector<Operator*>& operators,
                                                        const std::set<Connection*>& connections,
                                                        bool refreshArguments)
{
    auto snapshot = std::make_unique<RuntimeSnapshot>();
    auto& s = *snapshot;
    s.operators = operators;
    s.refreshArguments = refreshArguments;

    OrderBuilder order;

    for (auto* op : operators)
    {
        s.operatorsById[op->getId()] = op;
        order.add(*op);
    }

    // The reset list follows its own order, with a macro's contents before the macro; the lists
    // below follow the processing order.
    for (int id : order.makeResetOrder())
    {
        auto* op = s.findOperator(id);

        if (op != nullptr && op->hasRuntimeFlag(Operator::wantsReset))
        {
            s.resetList.push_back(op);
            s.resetOrderIds.push_back(id);
        }
    }

    s.processingOrderIds = order.makeProcessingOrder();

    // One pass fills all these lists, so each is a subsequence of the processing order. An
    // operator may join several lists or none, by its flags.
    for (int id : s.processingOrderIds)
    {
        auto* op = s.findOperator(id);

        if (op == nullptr)
            continue;

        if (op->hasRuntimeFlag(Operator::wantsBeginBlock))
            s.blockStartList.push_back(op);

        if (op->hasRuntimeFlag(Operator::wantsTickBracket))
            s.tickHookList.push_back(op);

        if (op->hasRuntimeFlag(Operator::wantsTick))
        {
            s.tickList.push_back(op);
            s.tickOrderIds.push_back(id);
        }

        if (op->hasRuntimeFlag(Operator::wantsPeriodicMaintenance))
            s.collectionHintList.push_back(op);

        if (op->hasRuntimeFlag(Operator::wantsAfterConnect))
            s.memoryShareList.push_back(op);

        if (op->hasGraphFlag(Operator::hasArguments))
            s.argumentList.push_back(op);

        if (op->hasGraphFlag(Operator::wantsPreTick))
            s.pollList.push_back(op);
    }

    for (auto* connection : connections)
    {
        const auto cable = connection->getCable();
        auto* source = s.findOperator(cable.getSourceId());

        // Only the source must be known. A cable to an unknown destination is kept and sorts to
        // the end of its outlet's list.
        if (source != nullptr)
            s.routes[source][cable.getOutlet()].push_back(connection);
    }

    // The comparator below looks positions up in this index; without it every destination would
    // count as unknown and sort by id alone.
    order.indexPositions(s.processingOrderIds);

    // Orders by destination position, then destination id, then inlet index. With destinations at
    // positions 4, 2 and unknown, the one at 2 comes first and the unknown one last; two unknown
    // ones tie at the maximum and fall to the lower id.
    const auto goesFirst = [&s, &order](const Connection* a, const Connection* b)
    {
        const auto ca = a->getCable();
        const auto cb = b->getCable();
        const int pa = orderPosition(order, ca.getDestinationId());
        const int pb = orderPosition(order, cb.getDestinationId());

        if (pa != pb)
            return pa < pb;

        if (ca.getDestinationId() != cb.getDestinationId())
            return ca.getDestinationId() < cb.getDestinationId();

        auto* destination = s.findOperator(ca.getDestinationId());
        return inletPosition(destination, ca.getInlet()) < inletPosition(destination, cb.getInlet());
    };

    // Sorting waits until all routes are collected. Connections to the same inlet tie and keep the
    // order in which the connection set was iterated.
    for (auto& [source, outlets] : s.routes)
        for (auto& [outlet, list] : outlets)
            std::stable_sort(list.begin(), list.end(), goesFirst);

    return snapshot;
}

bool RuntimeSnapshot::equals(const RuntimeSnapshot& other) const
{
    // The reset and tick id lists add nothing here: each is filled side by side with its operator
    // list.
    return routes == other.routes && operatorsById == other.operatorsById &&
           blockStartList == other.blockStartList && tickHookList == other.tickHookList &&
           memoryShareList == other.memoryShareList && tickList == other.tickList &&
           resetList == other.resetList && processingOrderIds == other.processingOrderIds &&
           operators == other.operators && collectionHintList == other.collectionHintList &&
           argumentList == other.argumentList && pollList == other.pollList;
}

Operator* RuntimeSnapshot::findOperator(int id) const noexcept
{
    auto found = operatorsById.find(id);
    return found != operatorsById.end() ? found->second : nullptr;
}

const RuntimeSnapshot::OutletRoutes* RuntimeSnapshot::findRoutes(const Operator* source) const noexcept
{
    // The returned pointer refers into this snapshot and is valid only as long as the snapshot
    // exists.
    auto found = routes.find(source);
    return found != routes.end() ? &found->second : nullptr;
}
