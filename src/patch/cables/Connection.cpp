#include "patch/cables/Connection.h"

#include "patch/operators/Operator.h"
#include "values/heap/ObjectFactory.h"

Connection::Connection(const patch::CableId& cableId, Operator* sourceOperator, Operator* destinationOperator)
    : cable(cableId), source(sourceOperator), destination(destinationOperator)
{
    if (cable.getKind() == 1)
        tracker = std::make_unique<Tracker>();
}

Connection::~Connection() = default;

void Connection::flushHeldNotes(dataflow::CallState& state, vm::ObjectFactory& factory)
{
    if (tracker == nullptr || tracker->notes.isEmpty())
        return;

    auto& notes = tracker->notes;

    // Each note-off is made before the count drops, so a full pool leaves the
    // unsent notes counted for a later flush rather than forgetting them. The
    // tracker's own release walk cannot be used: it may not throw.
    for (int channel = 1; channel <= 16; ++channel)
    {
        if (notes.numHeldOnChannel(channel) == 0)
            continue;

        for (int key = 0; key < 128; ++key)
        {
            while (notes.count(key, channel) > 0)
            {
                const auto* noteOff = factory.makeNoteOff(key, 0, channel, false);
                notes.noteOff(key, channel);
                destination->receive(cable.getInlet(), noteOff, state);
            }
        }
    }
}

void Connection::clearHeldNotes() noexcept
{
    if (tracker != nullptr)
        tracker->notes.clear();
}

void Connection::markFinished() noexcept
{
    finished.store(true, std::memory_order_seq_cst);
}

bool Connection::isFinished() const noexcept
{
    return finished.load(std::memory_order_seq_cst);
}

void Connection::setOperators(Operator* newSource, Operator* newDestination) noexcept
{
    source = newSource;
    destination = newDestination;
}
