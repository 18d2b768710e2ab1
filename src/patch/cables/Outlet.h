#pragma once

#include "patch/cables/Connection.h"

#include <vector>

class Operator;

namespace vm
{
class ObjectFactory;
class PinnedObject;
} // namespace vm

/**
    One runtime output of an operator: the connections that leave it, walked by
    send() in the order the engine installed them.

    Each connection is held as a delivery target that carries what a send needs
    (destination, inlet, note tracker) so that a delivery reads no connection
    record. A lone connection's target lives inside the outlet; two or more
    live in one array from the real-time pool of the value factory. The outlet
    owns that array, not the connections. Everything but construction and
    destruction runs on the audio thread; send() allocates nothing.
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
        if (count == 0)
            return true;

        if (++state.calls > state.callLimit)
            return callLimitExceeded();

        // Most outlets feed one cable: then a MIDI value's answer is ignored and any other is passed back,
        // from the receiver's own return, so that nothing of this call is kept across it.
        if (count == 1)
        {
            if (!isMidi(value))
                return deliver(lone, value, state);

            deliver(lone, value, state);
            return true;
        }

        return sendToEach(value, state);
    }

    bool isConnected() const noexcept { return count != 0; }
    int getIndex() const noexcept { return index; }
    Operator* getOwner() const noexcept { return owner; }

    /**
        Makes the list equal to the connections, in order. An unchanged list is
        kept as it is, so that most snapshot changes allocate nothing; the
        connections' destinations are read again all the same. Throws
        rt::AllocError when the pool cannot hold the targets of two or more
        connections; the list is then left empty.
    */
    void setConnections(const std::vector<Connection*>& connections);

    /** Frees the target array; the list becomes empty. */
    void disconnectAll() noexcept;

    /** Drops every connection that ends at that operator's inlet; the others keep their order. */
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
    struct Target
    {
        Operator* destination;
        HeldNotes* tracker;
        int inlet;
        Connection* connection;
    };

    static bool isMidi(const vm::Object* value) noexcept
    {
        return value != nullptr && value->getTag() > vm::tagArray;
    }

    static bool deliver(const Target& target, const vm::Object* value, dataflow::CallState& state)
    {
        // The receiver loads while the note is counted.
        target.destination->prefetchForReceive();

        if (target.tracker != nullptr)
            Connection::trackNote(*target.tracker, value);

        return target.destination->receive(target.inlet, value, state);
    }

    static Target targetOf(Connection* connection) noexcept;

    bool callLimitExceeded();
    bool sendToEach(const vm::Object* value, dataflow::CallState& state);
    const Target* begin() const noexcept { return count == 1 ? &lone : spread; }
    bool holdsExactly(const std::vector<Connection*>& connections) const noexcept;
    void refreshTargets() noexcept;
    void freeSpread() noexcept;

    // What send() reads comes first, to share a cache line.
    int count = 0;
    Target lone{};
    // The targets when the list holds two or more; null otherwise.
    Target* spread = nullptr;
    vm::ObjectFactory* const factory;
    Operator* const owner;
    const int index;
};
