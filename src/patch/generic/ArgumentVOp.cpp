#include "patch/generic/ArgumentVOp.h"

#include "patch/pins/Arguments.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/generic/ElementwiseCall.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"

namespace module
{

namespace
{
using Operands2 = std::array<const vm::Object*, 2>;
using Operands3 = std::array<const vm::Object*, 3>;
using Operands4 = std::array<const vm::Object*, 4>;

const vm::Object* invoke(const BinaryDescriptor& d, const Operands2& x, vm::ObjectFactory& f,
                         console::ErrorRaiser& e)
{
    return d.operation(x[0], x[1], f, e);
}

const vm::Object* invoke(const TernaryDescriptor& d, const Operands3& x, vm::ObjectFactory& f,
                         console::ErrorRaiser& e)
{
    return d.operation(x[0], x[1], x[2], f, e);
}

const vm::Object* invoke(const QuaternaryDescriptor& d, const Operands4& x, vm::ObjectFactory& f,
                         console::ErrorRaiser& e)
{
    return d.operation(x[0], x[1], x[2], x[3], f, e);
}
} // namespace

template <int numOperands, typename Descriptor>
ArgumentVOp<numOperands, Descriptor>::ArgumentVOp(int id, int serial, operators::TypeId type,
                                                  Operator* parent, const CommonOpObjs& common,
                                                  const Descriptor& descriptorToUse)
    : Operator(id, serial, type, parent, common), descriptor(descriptorToUse)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    setIconNumber(10);

    for (int inlet = 0; inlet < numOperands; ++inlet)
    {
        const auto name = descriptor.inletNames[inlet]();
        getInlets()->addPin(inlet, name, 0, false);
        addInletMatcher(inlet, name.toStdString(), descriptor.inletTypes[inlet]());
        getArguments().addArgument(inlet, name, {});
    }

    getInlets()->addPin(numOperands, "call", 0, true);
    getOutlets()->addPin(0, descriptor.outletName(), 0, false);
    outlet = createOutlet(0);
}

template <int numOperands, typename Descriptor>
bool ArgumentVOp<numOperands, Descriptor>::doReceive(int inlet, const vm::Object* value,
                                                     dataflow::CallState& state)
{
    auto& arguments = getArguments();
    if (inlet < numOperands)
    {
        arguments.setValue(inlet, value);
        return true;
    }

    std::array<const vm::Object*, numOperands> operands{};
    for (int i = 0; i < numOperands; ++i)
    {
        operands[static_cast<std::size_t>(i)] = arguments.getValue(i);
        if (operands[static_cast<std::size_t>(i)] == nullptr)
        {
            raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
            return false;
        }
    }

    auto& factory = *getFactory();
    auto& raiser = getErrorRaiser();
    const auto* result = callElementwise<numOperands>(operands, factory,
                                                      [&](const std::array<const vm::Object*, numOperands>& x)
                                                      { return invoke(descriptor, x, factory, raiser); });

    return result != nullptr && outlet->send(result, state);
}

template class ArgumentVOp<2, BinaryDescriptor>;
template class ArgumentVOp<3, TernaryDescriptor>;
template class ArgumentVOp<4, QuaternaryDescriptor>;

} // namespace module
