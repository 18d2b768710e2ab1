/*
 * Maintains the linked list of connections behind an outlet and carries out the longer paths of
 * sending. The inline send in the header handles the single-cable case and comes here for several
 * cables or an exceeded call limit. The list and the cached lone destination describe the same
 * state, so the methods that change the list also refresh or clear the cache. Nodes come from the
 * pool of the factory and go back to it, while the connections they point to belong to someone
 * else.
 */
#include "patch/Outlet.h"

#include "foundation/memory/MemoryPool.h"
#include "patch/DataflowErrors.h"
#include "patch/Operator.h"
#include "values/heap/ObjectFactory.h"

Outlet::Outlet(vm::ObjectFactory* factoryToUse, Operator* ownerOperator, int outletIndex) noexcept
    : factory(factoryToUse), owner(ownerOperator), index(outletIndex)
{
}

Outlet::~Outlet()
{
    // The nodes return to the pool through the factory, which therefore has to outlive a connected
    // outlet.
    disconnectAll();
}

bool Outlet::callLimitExceeded()
{
    // The false becomes the result of send. With a limit of 100, the call that raises the count to
    // 101 ends here.
    owner->raiseError(dataflow::errorText(dataflow::Error::callCountExceeded), 0);
    return false;
}

bool Outlet::sendToEach(Node* first, const vm::Object* value, dataflow::CallState& state)
{
    if (isMidi(value))
    {
        // The answers are ignored on purpose: one receiver that refuses a note must not keep it
        // from the others.
        for (auto* node = first; node != nullptr; node = node->next)
            node->connection->deliver(value, state);
        return true;
    }

    // Receivers before the refusing one have already acted: if the second of three refuses, the
    // first keeps the value and the third never sees it.
    for (auto* node = first; node != nullptr; node = node->next)
        if (!node->connection->deliver(value, state))
            return false;

    return true;
}

bool Outlet::holdsExactly(const std::vector<Connection*>& connections) const noexcept
{
    auto* node = head;
    for (auto* connection : connections)
    {
        if (node == nullptr || node->connection != connection)
            return false;
        node = node->next;
    }
    // Nodes left over mean that the list is longer than the vector, so a matching beginning is not
    // enough. Two empty sequences match.
    return node == nullptr;
}

void Outlet::refreshLoneConnection() noexcept
{
    // A connection that tracks held notes must go through deliver, so it is not cached. A null
    // destination leaves the cache null too, and send then takes the deliver path.
    const bool lone = head != nullptr && head->next == nullptr && head->connection->getHeldNotes() == nullptr;
    loneDestination = lone ? head->connection->getDestination() : nullptr;
    loneInlet = lone ? head->connection->getCable().getInlet() : 0;
}

void Outlet::setConnections(const std::vector<Connection*>& connections)
{
    // Operators re-created by undo give an unchanged record a new destination.
    if (holdsExactly(connections))
    {
        refreshLoneConnection();
        return;
    }

    disconnectAll();

    auto& pool = factory->getPool();
    // tail points at the link to fill next, first head and then the next field of the last node,
    // so the first node needs no special case.
    Node** tail = &head;

    try
    {
        for (auto* connection : connections)
        {
            auto* node = static_cast<Node*>(pool.allocate(static_cast<int>(sizeof(Node))));
            node->connection = connection;
            // Ended before it is linked in, so the list is well formed if the next allocation
            // throws and the handler walks it.
            node->next = nullptr;
            *tail = node;
            tail = &node->next;
        }
    }
    catch (...)
    {
        // Half a list would deliver to some cables of the snapshot and not others.
        disconnectAll();
        throw;
    }

    refreshLoneConnection();
}

void Outlet::disconnectAll() noexcept
{
    // Cleared ahead of the early return, so no send can reach a receiver through a stale cache.
    // loneInlet may keep its old number, as it is read only beside a non-null destination.
    loneDestination = nullptr;

    if (head == nullptr)
        return;

    auto& pool = factory->getPool();
    while (head != nullptr)
    {
        // The successor is read first, because the node's memory belongs to the pool again after
        // the next call.
        auto* next = head->next;
        pool.deallocate(head);
        head = next;
    }
}

void Outlet::removeConnectionTo(int destinationId, int inlet) noexcept
{
    // link is the address of the pointer that leads to the current node, so the head and a middle
    // node are unlinked the same way. After a removal it stays put, since it already leads to the
    // following node; two matches in a row are both removed.
    Node** link = &head;
    while (*link != nullptr)
    {
        auto* node = *link;
        const auto cable = node->connection->getCable();
        if (cable.getDestinationId() == destinationId && cable.getInlet() == inlet)
        {
            *link = node->next;
            factory->getPool().deallocate(node);
        }
        else
        {
            link = &node->next;
        }
    }

    refreshLoneConnection();
}

void Outlet::clearHeldNotes() noexcept
{
    for (auto* node = head; node != nullptr; node = node->next)
        node->connection->clearHeldNotes();
}

void Outlet::propagateMemory(vm::PinnedObject* memory)
{
    // Connections without a destination are passed over.
    for (auto* node = head; node != nullptr; node = node->next)
        if (auto* destination = node->connection->getDestination())
            destination->attachMemory(memory);
}

int Outlet::getNumConnections() const noexcept
{
    int count = 0;
    for (auto* node = head; node != nullptr; node = node->next)
        ++count;
    return count;
}

Connection* Outlet::getConnection(int position) const noexcept
{
    // With two connections, position 1 gives the second, while position 2 runs off the end and
    // gives null.
    auto* node = head;
    for (int i = 0; node != nullptr && i < position; ++i)
        node = node->next;
    return node != nullptr ? node->connection : nullptr;
}
