/*
 * Keeps the runtime connection records in step with a list of cables. The members live and byCable
 * hold the same records, one for walking and one for lookup, so both have to change together.
 * update() moves a dropped record from these two into retired, and freeFinished() deletes it from
 * there once it reports itself finished. findImplicitCables() stands apart: it reads only the
 * patch and touches no record.
 */
#include "patch/cables/ConnectionSet.h"

#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "values/attributes/AttrString.h"

#include <algorithm>

ConnectionSet::~ConnectionSet()
{
    // Neither loop asks isFinished(), so the audio thread must have let go of all records before
    // the set is destroyed.
    for (auto* connection : live)
        delete connection;
    for (auto* connection : retired)
        delete connection;
}

std::vector<Connection*> ConnectionSet::update(const std::vector<patch::CableId>& cables, Patch& patch)
{
    const std::set<patch::CableId> wanted(cables.begin(), cables.end());

    std::vector<Connection*> result;
    for (auto* connection : live)
        if (wanted.count(connection->getCable()) == 0)
            result.push_back(connection);

    // The dropped records were gathered first because erasing from live while walking it would
    // invalidate the loop's iterator.
    for (auto* connection : result)
    {
        live.erase(connection);
        byCable.erase(connection->getCable());
    }

    for (auto& cable : cables)
    {
        auto* source = patch.findOperator(cable.getSourceId());
        auto* destination = patch.findOperator(cable.getDestinationId());

        // A cable listed twice finds the record made for its first entry here, so it still gets
        // only one.
        if (auto found = byCable.find(cable); found != byCable.end())
        {
            found->second->setOperators(source, destination);
            continue;
        }

        // A record that cannot reach both ends would crash the audio thread.
        if (source == nullptr || destination == nullptr)
            continue;

        // The unique_ptr keeps the record until live holds it, so a failed insert frees it.
        auto connection = std::make_unique<Connection>(cable, source, destination);
        live.insert(connection.get());
        byCable.emplace(cable, connection.release());
    }

    // The caller gets the same pointers that retired now owns: it must not delete them.
    retired.insert(retired.end(), result.begin(), result.end());
    return result;
}

// Records the audio thread still uses stay in retired for a later call.
void ConnectionSet::freeFinished()
{
    std::vector<Connection*> finished;
    for (auto* connection : retired)
        if (connection->isFinished())
            finished.push_back(connection);

    if (finished.empty())
        return;

    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [](Connection* connection) { return connection->isFinished(); }),
                  retired.end());

    for (auto* connection : finished)
        delete connection;
}

// A retired record is not found even while it still exists, since update() takes it out of byCable
// at once.
Connection* ConnectionSet::find(const patch::CableId& cable) const
{
    auto found = byCable.find(cable);
    return found != byCable.end() ? found->second : nullptr;
}

namespace
{
enum class Role
{
    none,
    sender,
    receiver
};

struct Endpoint
{
    Operator* op;
    Role role;
    // Pairs a sender with its receivers: 0 for data, 1 for MIDI, 2 for memory. It also becomes the
    // last argument of the cable id.
    int kind;
};

Endpoint classify(Operator* op)
{
    switch (op->getType())
    {
    case operators::types::sendData:
        return {op, Role::sender, 0};
    case operators::types::sendMidi:
        return {op, Role::sender, 1};
    case operators::types::sendMemory:
        return {op, Role::sender, 2};
    case operators::types::receiveData:
        return {op, Role::receiver, 0};
    case operators::types::receiveMidi:
        return {op, Role::receiver, 1};
    case operators::types::receiveMemory:
        return {op, Role::receiver, 2};
    default:
        return {op, Role::none, 0};
    }
}

// An operator without a string attribute "label" gives an empty text, so unlabelled senders and
// receivers of one kind match each other.
juce::String labelOf(Operator* op)
{
    if (auto* label = dynamic_cast<AttrString*>(op->findPersistable("label")))
        return label->getValue();
    return {};
}
} // namespace

std::vector<patch::CableId> ConnectionSet::findImplicitCables(Patch& patch) const
{
    std::map<int, std::vector<Endpoint>> levels;
    for (auto* op : patch.getAllOperators())
    {
        const auto endpoint = classify(op);
        if (endpoint.role != Role::none)
            levels[op->getParentId()].push_back(endpoint);
    }

    std::vector<patch::CableId> cables;
    for (auto& [level, endpoints] : levels)
        for (auto& sender : endpoints)
        {
            if (sender.role != Role::sender)
                continue;

            const auto label = labelOf(sender.op);
            // Every match makes its own cable, from outlet 0 to inlet 0: two senders and three
            // receivers of one kind and label on a level give six.
            for (auto& receiver : endpoints)
                if (receiver.role == Role::receiver && receiver.kind == sender.kind &&
                    labelOf(receiver.op) == label)
                    cables.emplace_back(sender.op->getId(), 0, receiver.op->getId(), 0, sender.kind);
        }

    return cables;
}
