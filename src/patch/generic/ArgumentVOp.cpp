#include "patch/generic/ArgumentVOp.h"

#include "patch/cables/Outlet.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/generic/ArithmeticKernels.h"
#include "patch/generic/ElementwiseCall.h"
#include "patch/pins/Arguments.h"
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

bool isNumber(vm::Tag tag) noexcept
{
    return tag == vm::tagInt || tag == vm::tagFloat;
}

double numberOf(const vm::Object* v, vm::Tag tag) noexcept
{
    return tag == vm::tagInt ? static_cast<double>(static_cast<const vm::IntObj*>(v)->getValue())
                             : static_cast<const vm::FloatObj*>(v)->getValue();
}

/** Two integers give the kernel's integer, any other two numbers its float; anything else goes to the
    descriptor's function, which computes the same for numbers and knows the rest. */
template <typename Kernel>
const vm::Object* combineScalars(const vm::Object* a, const vm::Object* b, vm::ObjectFactory& f,
                                 const BinaryDescriptor& d, console::ErrorRaiser& e)
{
    if (a == nullptr || b == nullptr)
        return d.operation(a, b, f, e);

    const auto ta = a->getTag(), tb = b->getTag();
    if (ta == vm::tagInt && tb == vm::tagInt)
        return f.makeInt(Kernel::ints(static_cast<const vm::IntObj*>(a)->getValue(),
                                      static_cast<const vm::IntObj*>(b)->getValue()));

    if (isNumber(ta) && isNumber(tb))
        return f.makeFloat(Kernel::floats(numberOf(a, ta), numberOf(b, tb)));

    return d.operation(a, b, f, e);
}

template <typename Kernel>
const vm::Object* combine(const Operands2& x, vm::ObjectFactory& f, const BinaryDescriptor& d,
                          console::ErrorRaiser& e)
{
    if (vm::objectCast<vm::ArrayObj>(x[0]) == nullptr && vm::objectCast<vm::ArrayObj>(x[1]) == nullptr)
        return combineScalars<Kernel>(x[0], x[1], f, d, e);

    return callElementwise<2>(
        x, f, [&](const Operands2& y) { return combineScalars<Kernel>(y[0], y[1], f, d, e); });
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

    for (int inlet = 0; inlet < numOperands; ++inlet)
        operandSlots[static_cast<std::size_t>(inlet)] = getArguments().getValueSlot(inlet);

    getInlets()->addPin(numOperands, "call", 0, true);
    getOutlets()->addPin(0, descriptor.outletName(), 0, false);
    outlet = createOutlet(0);
}

template <int numOperands, typename Descriptor>
bool ArgumentVOp<numOperands, Descriptor>::doReceive(int inlet, const vm::Object* value,
                                                     dataflow::CallState& state)
{
    if (inlet < numOperands)
    {
        getArguments().setValue(inlet, value);
        return true;
    }

    std::array<const vm::Object*, numOperands> operands{};
    for (std::size_t i = 0; i < operands.size(); ++i)
    {
        operands[i] = *operandSlots[i];
        if (operands[i] == nullptr)
        {
            raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
            return false;
        }
    }

    const auto* result = compute(operands);
    return result != nullptr && outlet->send(result, state);
}

template <int numOperands, typename Descriptor>
const vm::Object*
ArgumentVOp<numOperands, Descriptor>::compute(const std::array<const vm::Object*, numOperands>& operands)
{
    auto& factory = *getFactory();
    auto& raiser = getErrorRaiser();

    if constexpr (numOperands == 2)
    {
        switch (descriptor.kernel)
        {
        case Arithmetic::add:
            return combine<kernels::Add>(operands, factory, descriptor, raiser);
        case Arithmetic::subtract:
            return combine<kernels::Subtract>(operands, factory, descriptor, raiser);
        case Arithmetic::multiply:
            return combine<kernels::Multiply>(operands, factory, descriptor, raiser);
        case Arithmetic::minimum:
            return combine<kernels::Minimum>(operands, factory, descriptor, raiser);
        case Arithmetic::maximum:
            return combine<kernels::Maximum>(operands, factory, descriptor, raiser);
        case Arithmetic::none:
            break;
        }
    }

    return callElementwise<numOperands>(operands, factory,
                                        [&](const std::array<const vm::Object*, numOperands>& x)
                                        { return invoke(descriptor, x, factory, raiser); });
}

template class ArgumentVOp<2, BinaryDescriptor>;
template class ArgumentVOp<3, TernaryDescriptor>;
template class ArgumentVOp<4, QuaternaryDescriptor>;

} // namespace module
