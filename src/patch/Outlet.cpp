#include "patch/Outlet.h"

#include "foundation/MemoryPool.h"
#include "patch/DataflowErrors.h"
#include "patch/Operator.h"
#include "values/ObjectFactory.h"

Outlet::Outlet(vm::ObjectFactory* factoryToUse, Operator* ownerOperator, int outletIndex) noexcept
    : factory(factoryToUse), owner(ownerOperator), index(outletIndex)
{
}

Outlet::~Outlet()
{
    disconnectAll();
}

bool Outlet::callLimitExceeded()
{
    owner->raiseError(dataflow::errorText(dataflow::Error::callCountExceeded), 0);
    return false;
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
    return node == nullptr;
}

void Outlet::setConnections(const std::vector<Connection*>& connections)
{
    if (holdsExactly(connections))
        return;

    disconnectAll();

    auto& pool = factory->getPool();
    Node** tail = &head;
    for (auto* connection : connections)
    {
        auto* node = static_cast<Node*>(pool.allocate(static_cast<int>(sizeof(Node))));
        node->connection = connection;
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
}

void Outlet::disconnectAll() noexcept
{
    if (head == nullptr)
        return;

    auto& pool = factory->getPool();
    while (head != nullptr)
    {
        auto* next = head->next;
        pool.deallocate(head);
        head = next;
    }
}

void Outlet::removeConnectionTo(int destinationId, int inlet) noexcept
{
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
}

void Outlet::clearHeldNotes() noexcept
{
    for (auto* node = head; node != nullptr; node = node->next)
        node->connection->clearHeldNotes();
}

void Outlet::propagateMemory(vm::PinnedObject* memory)
{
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
    auto* node = head;
    for (int i = 0; node != nullptr && i < position; ++i)
        node = node->next;
    return node != nullptr ? node->connection : nullptr;
}
