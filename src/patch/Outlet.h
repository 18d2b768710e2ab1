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
        auto* node = head;

        if (node == nullptr)
            return true;

        if (++state.calls > state.callLimit)
            return callLimitExceeded();

        // Most outlets feed one cable: then a MIDI value's answer is ignored and any other is passed back.
        if (loneDestination != nullptr)
            return loneDestination->receive(loneInlet, value, state) || isMidi(value);

        if (node->next == nullptr)
            return node->connection->deliver(value, state) || isMidi(value);

        return sendToEach(node, value, state);
    }

    bool isConnected() const noexcept { return head != nullptr; }
    int getIndex() const noexcept { return index; }
    Operator* getOwner() const noexcept { return owner; }

    /**
        Makes the list equal to the connections, in order. An unchanged list is
        kept as it is, so that most snapshot changes allocate nothing; the
        connections' destinations are read again all the same. Throws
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

    static bool isMidi(const vm::Object* value) noexcept
    {
        return value != nullptr && value->getTag() > vm::tagArray;
    }

    bool callLimitExceeded();
    bool sendToEach(Node* first, const vm::Object* value, dataflow::CallState& state);
    bool holdsExactly(const std::vector<Connection*>& connections) const noexcept;

    void refreshLoneConnection() noexcept;

    vm::ObjectFactory* const factory;
    Operator* const owner;
    const int index;
    Node* head = nullptr;
    // When the list holds one connection without a note tracker, its destination and inlet,
    // so that a send reaches the receiver without going through the record; null otherwise.
    Operator* loneDestination = nullptr;
    int loneInlet = 0;
};
