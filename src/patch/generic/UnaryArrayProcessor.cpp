/*
 * Runs one array function per arriving value: the constructor sets up the single inlet and outlet,
 * and doReceive casts, computes and sends. The generator is held by reference, so its owner must
 * keep it alive as long as the operator.
 */
#include "patch/generic/UnaryArrayProcessor.h"

#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ObjectFactory.h"

namespace module
{

UnaryArrayProcessor::UnaryArrayProcessor(int id, int serial, operators::TypeId type, Operator* parent,
                                         const CommonOpObjs& common, ArrayFunction arrayFunction,
                                         std::mt19937& generator)
    : Operator(id, serial, type, parent, common), function(arrayFunction), random(generator)
{
    getInlets()->addPin(0, "array", 0, true);
    addInletMatcher(0, "array", vm::makeArrayMatcher(true, nullptr));
    getOutlets()->addPin(0, {}, 0, false);
    outlet = createOutlet(0);
}

bool UnaryArrayProcessor::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // A value that is not an array ends here with false, and the function is not called.
    const auto* array = vm::objectCast<vm::ArrayObj>(value);
    if (array == nullptr)
        return false;

    const auto* result = function(*array, *getFactory(), getErrorRaiser(), random);
    return result != nullptr && outlet->sendLast(result, state);
}

} // namespace module
