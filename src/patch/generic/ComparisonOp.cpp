/*
 * Wires two operand inlets and a trigger inlet to the operator's argument store. Inlets 0 and 1
 * only store what arrives, their numbers doubling as argument indexes, while inlet 2 reads both
 * operands back, compares them and sends one boolean. Pins and arguments must therefore keep the
 * same numbering.
 */
#include "patch/generic/ComparisonOp.h"

#include "patch/pins/Arguments.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ObjectFactory.h"

namespace module
{

ComparisonOp::ComparisonOp(int id, int serial, operators::TypeId type, Operator* parent,
                           const CommonOpObjs& common, int equalityFlag)
    : Operator(id, serial, type, parent, common), equality(equalityFlag != 0)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");

    getInlets()->addPin(0, "a", 0, false);
    getInlets()->addPin(1, "b", 0, false);
    getInlets()->addPin(2, "call", 0, true);
    getArguments().addArgument(0, "a", {});
    getArguments().addArgument(1, "b", {});
    getOutlets()->addPin(0, {}, 0, false);
    outlet = createOutlet(0);
}

bool ComparisonOp::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    if (inlet < 2)
    {
        arguments.setValue(inlet, value);
        return true;
    }

    const auto* a = arguments.getValue(0);
    const auto* b = arguments.getValue(1);
    if (a == nullptr || b == nullptr)
    {
        raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
        return false;
    }

    // Comparing the outcome with the flag covers both operators: for inequality the flag is false,
    // so unequal operands give false == false and send true.
    return outlet->sendLast(getFactory()->makeBool(a->equals(b) == equality), state);
}

} // namespace module
