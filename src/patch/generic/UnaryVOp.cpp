/*
 * Wraps a descriptor's one-operand function as an operator. The constructor builds both pins from
 * the descriptor, and doReceive passes the operand through callElementwise to the descriptor's
 * operation, then sends what comes back.
 */
#include "patch/generic/UnaryVOp.h"

#include "patch/generic/ElementwiseCall.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"

namespace module
{

UnaryVOp::UnaryVOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                   const UnaryDescriptor& descriptorToUse)
    : Operator(id, serial, type, parent, common), descriptor(descriptorToUse)
{
    setIconNumber(10);

    // Made once, so the pin and its matcher carry the same name.
    const auto inletName = descriptor.inletName();
    getInlets()->addPin(0, inletName, 0, true);
    addInletMatcher(0, inletName.toStdString(), descriptor.inletType());
    getOutlets()->addPin(0, descriptor.outletName(), 0, false);
    outlet = createOutlet(0);
}

bool UnaryVOp::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    auto& factory = *getFactory();
    auto& raiser = getErrorRaiser();
    // The lambda captures by reference, which holds because the result is back before these locals
    // go out of scope.
    const auto* result = callElementwise<1>({value}, factory,
                                            [&](const std::array<const vm::Object*, 1>& x)
                                            { return descriptor.operation(x[0], factory, raiser); });

    return result != nullptr && outlet->sendLast(result, state);
}

} // namespace module
