#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the loops, the casts and type tests, the type
    check with a macro's data inlets, and the debug operators. Message thread,
    once per factory.
*/
void registerCheckOperators(OperatorFactoryImpl& factory);

} // namespace operators
