#pragma once

#include "patch/generic/GenericOpDescriptors.h"
#include "patch/operators/Operator.h"

#include <random>

namespace module
{

/**
    Applies an array function to every array that arrives at "array" and sends
    the result; the function raises its own errors. The random generator is
    the processor's, drawn from on the audio thread only.
*/
class UnaryArrayProcessor : public Operator
{
public:
    UnaryArrayProcessor(int id, int serial, operators::TypeId type, Operator* parent,
                        const CommonOpObjs& common, ArrayFunction function, std::mt19937& random);

    ArrayFunction getFunction() const noexcept { return function; }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const ArrayFunction function;
    std::mt19937& random;
    Outlet* outlet = nullptr;
};

} // namespace module
