#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the routing operators (branches, switches,
    orders), the pass-throughs and a macro's inner pin modules, the state
    operators (latches, hold, toggle), the memory cell with its store and load,
    and the labelled sends and receives. Message thread, once per factory.
*/
void registerFlowOperators(OperatorFactoryImpl& factory);

} // namespace operators
