#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the mapping endpoints: the numeric, boolean and
    trigger destinations (286, 51, 287), the numeric, boolean and trigger
    sources (229, 221, 228) and "performance parameter" (288). Message thread,
    once per factory.
*/
void registerMappingOperators(OperatorFactoryImpl& factory);

} // namespace operators
