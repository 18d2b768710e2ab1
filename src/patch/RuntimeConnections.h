#pragma once

#include <map>
#include <vector>

class Connection;
class Operator;

namespace dataflow
{

class CallState;

/**
    The connection members of Operator in free-function form, for callers that
    still use it: Operator::installConnections and Operator::removeConnection
    do the work. Audio thread.
*/
void installConnections(Operator& op, const std::map<int, std::vector<Connection*>>& connectionsByOutlet);

/** Operator::removeConnection on `source`. */
void removeConnection(Operator& source, Connection& connection, CallState& state);

} // namespace dataflow
