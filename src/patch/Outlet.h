#pragma once

#include "patch/Connection.h"

#include <vector>

class Operator;

namespace vm
{
class ObjectFactory;
class PinnedObject;
} // namespace vm

/**
    One runtime output of an operator: a singly linked list of the connections
    that leave it, walked by send() in the order the engine installed them.

    The outlet owns its list nodes (taken from the real-time pool of its value
    factory), not the connections. Everything but construction and destruction
    runs on the audio thread; send() allocates nothing.
*/
class Outlet
{
public:
    /** Unconnected. Operators make outlets only through Operator::createOutlet. */
    Outlet(vm::ObjectFactory* factory, Operator* owner, int index) noexcept;

    /** Frees the remaining nodes to the pool. */
    ~Outlet();

    Outlet(const Outlet&) = delete;
    Outlet& operator=(const Outlet&) = delete;

    /**
        Delivers the value along every connection: a MIDI value to all of them,
        any other value until the first receiver refuses it. Counts one call in
        the state; past the tick's call limit raises "call count exceeded" on the
        owner and delivers nothing. Returns false when the value was refused or
        the limit was hit; an unconnected outlet returns true and counts nothing.
    */
    bool send(const vm::Object* value, dataflow::CallState& state)
    {
        if (head == nullptr)
            return true;

        if (++state.calls > state.callLimit)
            return callLimitExceeded();

        if (value != nullptr && value->getTag() > vm::tagArray)
        {
            for (auto* node = head; node != nullptr; node = node->next)
                node->connection->deliver(value, state);
            return true;
        }

        for (auto* node = head; node != nullptr; node = node->next)
            if (!node->connection->deliver(value, state))
                return false;

        return true;
    }

    bool isConnected() const noexcept { return head != nullptr; }
    int getIndex() const noexcept { return index; }
    Operator* getOwner() const noexcept { return owner; }

    /**
        Makes the list equal to the connections, in order. An unchanged list is
        kept as it is, so that most snapshot changes allocate nothing. Throws
        rt::AllocError when the pool is full; the list is then left empty.
    */
    void setConnections(const std::vector<Connection*>& connections);

    /** Frees every node; the list becomes empty. */
    void disconnectAll() noexcept;

    /** Unlinks and frees every node whose connection ends at that operator's inlet. */
    void removeConnectionTo(int destinationId, int inlet) noexcept;

    /** Forgets the held notes of every connection without sending note-offs. */
    void clearHeldNotes() noexcept;

    /** Hands a variable's memory to the destination of every connection, in list order. */
    void propagateMemory(vm::PinnedObject* memory);

    /** The number of connections in the list. */
    int getNumConnections() const noexcept;

    /** The connection at a position of the list, null past the end. */
    Connection* getConnection(int position) const noexcept;

private:
    struct Node
    {
        Connection* connection;
        Node* next;
    };

    bool callLimitExceeded();
    bool holdsExactly(const std::vector<Connection*>& connections) const noexcept;

    vm::ObjectFactory* const factory;
    Operator* const owner;
    const int index;
    Node* head = nullptr;
};
