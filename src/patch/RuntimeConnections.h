#pragma once

#include <map>
#include <vector>

class Connection;
class Operator;

namespace vm
{
class ObjectFactory;
}

namespace dataflow
{

class CallState;

/**
    Installs a snapshot's connections on an operator's outlets: each outlet
    whose index has an entry gets that list, in order; every other outlet is
    emptied. Then refreshes the operator's any-outlet-connected flag and calls
    its outletsConnected(). Audio thread; throws rt::AllocError when the pool
    cannot hold the list nodes.
*/
void installConnections(Operator& op, const std::map<int, std::vector<Connection*>>& connectionsByOutlet);

/**
    Takes a retired connection off its source operator: sends the note-offs it
    still holds to the destination, then unlinks it from the source's outlet
    with the cable's outlet index (nothing when there is none). Audio thread.
*/
void removeConnection(Operator& source, Connection& connection, CallState& state);

} // namespace dataflow
