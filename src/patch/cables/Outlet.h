#pragma once

#include "patch/cables/Connection.h"
#include "values/heap/ObjectFactory.h"

#include <cstddef>
#include <vector>

class Operator;

namespace vm
{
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

    // Made in patch::OperatorMemory, as operators are: an outlet lies right after the operator that
    // makes it, whatever else that operator's making takes from the general heap.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block, std::size_t bytes) noexcept;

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
        return isMidi(value) ? sendMidi(value, state) : sendData(value, state);
    }

    /** send() for a value known here to be MIDI: to every cable, each counting the notes it holds,
        whatever the receivers answer. */
    bool sendMidi(const vm::Object* value, dataflow::CallState& state);

    /** send() for a value whose kind is known here to be data, never MIDI: the kind is not read. */
    bool send(const vm::IntObj* value, dataflow::CallState& state) { return sendData(value, state); }
    bool send(const vm::FloatObj* value, dataflow::CallState& state) { return sendData(value, state); }
    bool send(const vm::BoolObj* value, dataflow::CallState& state) { return sendData(value, state); }

    /**
        Sends a new integer, made by the factory as makeInt() makes it (-1 to 16 are the cached
        ones), as send() would; an unconnected outlet makes nothing. Throws rt::AllocError when the
        pool is full.
    */
    bool sendInt(std::int64_t value, dataflow::CallState& state) { return sendIntVia<keepDepth>(value, state); }

    /** sendInt() for a new floating-point value. */
    bool sendFloat(double value, dataflow::CallState& state) { return sendFloatVia<keepDepth>(value, state); }

    /**
        send(), sendInt() and sendFloat() as the caller's last step, for a receive that ends with
        `return outlet->sendLast (value, state);`. The depth the delivery counts up stays up until
        the send or receive that started the caller puts it back, so that a lone cable's receiver
        is jumped to instead of called, and a chain of operators that all end this way nests no
        calls at all. Only as the last step: work done after it would be counted deeper.
    */
    bool sendLast(const vm::Object* value, dataflow::CallState& state)
    {
        if (isMidi(value))
            return sendMidi(value, state);

        if (__builtin_expect(count == 1, 1))
            return sendToLone<leaveDepth>(value, state);

        return sendData(value, state);
    }

    bool sendIntLast(std::int64_t value, dataflow::CallState& state)
    {
        return sendIntVia<leaveDepth>(value, state);
    }

    bool sendFloatLast(double value, dataflow::CallState& state)
    {
        return sendFloatVia<leaveDepth>(value, state);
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

    // Out of line, and so one place that every lone data delivery of a source file passes
    // through: all the calls into receivers return to the same address, which the processor
    // predicts however deep a chain of operators of different kinds nests (a copy inlined into
    // each kind's own receive would have the returns of a deep chain alternate between kinds,
    // past what it can predict). Each file keeps its own copy, specialised to its callers: one
    // copy for the whole program, defined apart, cost nine instructions a hop more in argument
    // moves and a guess at the receiver's kind.
    [[gnu::noinline]] bool deliverToLone(const vm::Object* value, dataflow::CallState& state)
    {
        const dataflow::DepthKeeper keeper{state};
        return lone.destination->receiveNested(lone.inlet, value, state);
    }

    // deliverToLone() for a last send, which leaves the depth to its caller's sender: it makes no
    // call, only the jump to the receiver.
    bool passToLone(const vm::Object* value, dataflow::CallState& state)
    {
        return lone.destination->receiveNested(lone.inlet, value, state);
    }

    static constexpr bool keepDepth = true;
    static constexpr bool leaveDepth = false;

    template <bool depthKept>
    bool sendIntVia(std::int64_t value, dataflow::CallState& state)
    {
        // Made inline for a lone cable where that needs no call, else out of line: an operator
        // that only makes a value and sends it then keeps nothing of its own across a call, and
        // needs no frame.
        if (__builtin_expect(count == 1, 1))
            if (const auto* made = factory->makeIntWithoutCall(value))
                return sendToLone<depthKept>(made, state);

        return sendIntElsewhere(value, state);
    }

    template <bool depthKept>
    bool sendFloatVia(double value, dataflow::CallState& state)
    {
        if (__builtin_expect(count == 1, 1))
            if (const auto* made = factory->makeFloatWithoutCall(value))
                return sendToLone<depthKept>(made, state);

        return sendFloatElsewhere(value, state);
    }

    // Most outlets feed one cable with data: that path makes no call but the receive, which it makes
    // last, so that it keeps nothing of this call across it and saves no registers on entry. MIDI
    // values and several cables take their own out-of-line paths.
    bool sendData(const vm::Object* value, dataflow::CallState& state)
    {
        if (__builtin_expect(count == 1, 1))
            return sendToLone<keepDepth>(value, state);

        if (count == 0)
            return true;

        if (__builtin_expect(++state.calls > state.callLimit, 0))
            return callLimitExceeded();

        return sendToEach(value, state);
    }

    template <bool depthKept>
    bool sendToLone(const vm::Object* value, dataflow::CallState& state)
    {
        if (__builtin_expect(++state.calls > state.callLimit, 0))
            return callLimitExceeded();

        if constexpr (depthKept)
            return deliverToLone(value, state);
        else
            return passToLone(value, state);
    }

    bool callLimitExceeded();
    /** sendInt() without a cable, with several, or once the heap's claimed slots are used up. */
    bool sendIntElsewhere(std::int64_t value, dataflow::CallState& state);
    bool sendFloatElsewhere(double value, dataflow::CallState& state);
    // sendMidi() past its counting, apart, so that the lone cable's path saves no registers for the loop.
    [[gnu::noinline]] bool deliverMidiToLone(const vm::Object* value, dataflow::CallState& state);
    [[gnu::noinline]] bool deliverMidiToEach(const vm::Object* value, dataflow::CallState& state);
    bool sendToEach(const vm::Object* value, dataflow::CallState& state);
    const Target* begin() const noexcept { return count == 1 ? &lone : spread; }
    bool holdsExactly(const std::vector<Connection*>& connections) const noexcept;
    void refreshTargets() noexcept;
    void freeSpread() noexcept;

    // What a send to a lone cable reads comes first, within 40 bytes: an operator that holds its
    // outlet beside its own fields (Operator::addHeldOutlet) reads one cache line for its receive
    // and its send.
    int count = 0;
    vm::ObjectFactory* const factory;
    Target lone{};
    // The targets when the list holds two or more; null otherwise.
    Target* spread = nullptr;
    Operator* const owner;
    const int index;
};
