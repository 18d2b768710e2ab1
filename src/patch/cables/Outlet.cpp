/*
 * Manages an outlet's delivery targets and the sending paths that are kept out of line. The value
 * of count decides where the targets are: none at 0, in lone at 1, in the pool array spread from 2
 * on. Whatever changes the list has to keep count and storage in agreement, because sends trust
 * count alone. Targets are copies of fields from the connection records, so setConnections() has
 * to run again after a record gets new operators.
 */
#include "patch/cables/Outlet.h"

#include "foundation/memory/MemoryPool.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorMemory.h"
#include "values/heap/ObjectFactory.h"

Outlet::Outlet(vm::ObjectFactory* factoryToUse, Operator* ownerOperator, int outletIndex) noexcept
    : factory(factoryToUse), owner(ownerOperator), index(outletIndex)
{
}

// The array goes back to the factory's pool, so the factory has to outlive the outlet.
Outlet::~Outlet()
{
    disconnectAll();
}

void* Outlet::operator new(std::size_t bytes)
{
    return patch::OperatorMemory::allocateObject(bytes);
}

void Outlet::operator delete(void* block, std::size_t bytes) noexcept
{
    patch::OperatorMemory::deallocateObject(block, bytes);
}

// Returns false so that a send can return this call directly. With a limit of 3 the third call
// still delivers and the fourth ends here; the count stays above the limit, so later sends with
// the same state fail too.
bool Outlet::callLimitExceeded()
{
    owner->raiseError(dataflow::errorText(dataflow::Error::callCountExceeded), 0);
    return false;
}

// Testing count first means no value is made for an outlet without cables.
bool Outlet::sendIntElsewhere(std::int64_t value, dataflow::CallState& state)
{
    return count == 0 || sendData(factory->makeInt(value), state);
}

bool Outlet::sendFloatElsewhere(double value, dataflow::CallState& state)
{
    return count == 0 || sendData(factory->makeFloat(value), state);
}

bool Outlet::sendMidi(const vm::Object* value, dataflow::CallState& state)
{
    if (count == 0)
        return true;

    // One send counts once, however many cables it feeds.
    if (__builtin_expect(++state.calls > state.callLimit, 0))
        return callLimitExceeded();

    return count == 1 ? deliverMidiToLone(value, state) : deliverMidiToEach(value, state);
}

// The answers of the receivers are dropped: stopping at a refusal would leave the trackers of
// later cables without this note. The end is fixed before the first delivery, so the list must not
// change while receivers run.
bool Outlet::deliverMidiToEach(const vm::Object* value, dataflow::CallState& state)
{
    for (const auto *target = spread, *const end = spread + count; target != end; ++target)
        deliver(*target, value, state);

    return true;
}

bool Outlet::deliverMidiToLone(const vm::Object* value, dataflow::CallState& state)
{
    deliver(lone, value, state);
    return true;
}

// Receivers ahead of the refusing one keep what they got: if the second of three refuses, the
// first has handled the value and the third never sees it.
bool Outlet::sendToEach(const vm::Object* value, dataflow::CallState& state)
{
    // Data only: the first receiver that refuses the value stops it.
    const auto* const end = spread + count;

    for (const auto* target = spread; target != end; ++target)
        if (!deliver(*target, value, state))
            return false;

    return true;
}

Outlet::Target Outlet::targetOf(Connection* connection) noexcept
{
    return {connection->getDestination(), connection->getHeldNotes(), connection->getCable().getInlet(),
            connection};
}

// Compares record addresses in order, so the same connections in another order count as a change.
// The size test keeps the walk inside the stored targets.
bool Outlet::holdsExactly(const std::vector<Connection*>& connections) const noexcept
{
    if (connections.size() != static_cast<size_t>(count))
        return false;

    const auto* target = begin();
    for (auto* connection : connections)
        if ((target++)->connection != connection)
            return false;

    return true;
}

// Each target's connection is read before the target is overwritten. At count 0 spread is null,
// but the loop does not run.
void Outlet::refreshTargets() noexcept
{
    auto* target = count == 1 ? &lone : spread;
    for (int i = 0; i < count; ++i, ++target)
        *target = targetOf(target->connection);
}

void Outlet::setConnections(const std::vector<Connection*>& connections)
{
    // Operators re-created by undo give an unchanged record a new destination.
    if (holdsExactly(connections))
    {
        refreshTargets();
        return;
    }

    // The old array is returned before a new one is requested, so the pool need not hold both, and
    // a failed allocation finds the list already empty.
    disconnectAll();

    if (connections.empty())
        return;

    if (connections.size() == 1)
    {
        lone = targetOf(connections.front());
        count = 1;
        return;
    }

    // Half a list would deliver to some cables of the snapshot and not others: a full pool leaves it empty.
    const auto bytes = static_cast<int>(connections.size() * sizeof(Target));
    spread = static_cast<Target*>(factory->getPool().allocate(bytes));

    for (size_t i = 0; i < connections.size(); ++i)
        spread[i] = targetOf(connections[i]);

    // Set last, once all targets are filled in.
    count = static_cast<int>(connections.size());
}

// Leaves count alone; the caller has to set it to match.
void Outlet::freeSpread() noexcept
{
    if (spread != nullptr)
        factory->getPool().deallocate(spread);

    spread = nullptr;
}

void Outlet::disconnectAll() noexcept
{
    freeSpread();
    lone = {};
    count = 0;
}

// Closes the gaps in place. From A, B, C with B matching, C moves to the second slot and kept ends
// at 2, with the array staying at its old size. From A, B with B matching, A is copied to lone
// before the array is freed.
void Outlet::removeConnectionTo(int destinationId, int inlet) noexcept
{
    auto* const first = count == 1 ? &lone : spread;
    int kept = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto cable = first[i].connection->getCable();
        if (cable.getDestinationId() != destinationId || cable.getInlet() != inlet)
            first[kept++] = first[i];
    }

    if (kept == count)
        return;

    // One survivor of an array moves into the outlet, so that a send finds it where a lone cable lives.
    if (kept == 1 && first == spread)
        lone = spread[0];

    if (kept <= 1)
        freeSpread();

    if (kept == 0)
        lone = {};

    count = kept;
}

void Outlet::clearHeldNotes() noexcept
{
    const auto* target = begin();
    for (int i = 0; i < count; ++i, ++target)
        target->connection->clearHeldNotes();
}

// Reads the destination from the record, not from the cached target, and passes over a record that
// has none.
void Outlet::propagateMemory(vm::PinnedObject* memory)
{
    const auto* target = begin();
    for (int i = 0; i < count; ++i, ++target)
        if (auto* destination = target->connection->getDestination())
            destination->attachMemory(memory);
}

int Outlet::getNumConnections() const noexcept
{
    return count;
}

// A negative position gives null as well.
Connection* Outlet::getConnection(int position) const noexcept
{
    return position >= 0 && position < count ? begin()[position].connection : nullptr;
}
