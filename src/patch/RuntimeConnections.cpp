#include "patch/RuntimeConnections.h"

#include "patch/Connection.h"
#include "patch/Operator.h"
#include "patch/Outlet.h"

namespace dataflow
{

void installConnections(Operator& op, const std::map<int, std::vector<Connection*>>& connectionsByOutlet)
{
    bool anyConnected = false;
    for (int position = 0; position < op.getNumOutlets(); ++position)
    {
        auto* outlet = op.getOutlet(position);
        auto found = connectionsByOutlet.find(outlet->getIndex());
        if (found != connectionsByOutlet.end())
            outlet->setConnections(found->second);
        else
            outlet->disconnectAll();

        anyConnected = anyConnected || outlet->isConnected();
    }

    op.setAnyOutletConnected(anyConnected);
    op.outletsConnected();
}

void removeConnection(Operator& source, Connection& connection, CallState& state)
{
    const auto cable = connection.getCable();
    for (int position = 0; position < source.getNumOutlets(); ++position)
    {
        auto* outlet = source.getOutlet(position);
        if (outlet->getIndex() != cable.getOutlet())
            continue;

        connection.flushHeldNotes(state, *source.getFactory());
        outlet->removeConnectionTo(cable.getDestinationId(), cable.getInlet());
        return;
    }
}

} // namespace dataflow
