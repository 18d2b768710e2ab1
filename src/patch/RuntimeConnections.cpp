/*
 * Forwards each call unchanged to the Operator member of the same name, passing the connection by
 * address.
 */
#include "patch/RuntimeConnections.h"

#include "patch/Operator.h"

namespace dataflow
{

void installConnections(Operator& op, const std::map<int, std::vector<Connection*>>& connectionsByOutlet)
{
    op.installConnections(connectionsByOutlet);
}

void removeConnection(Operator& source, Connection& connection, CallState& state)
{
    source.removeConnection(&connection, state);
}

} // namespace dataflow
