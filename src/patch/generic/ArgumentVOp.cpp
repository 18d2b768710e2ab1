/*
 * Implements operators that hold two, three or four operands and compute one result when their
 * last inlet is called. A value on an operand inlet is only stored; a value on the call inlet
 * reads the stored operands, applies the descriptor's function element by element and sends the
 * result from outlet 0. Binary arithmetic has two shortcuts before that general path:
 * ArithmeticVOp computes directly from cached integers, and a combiner chosen by the descriptor's
 * kernel handles other operands. makeBinaryVOp picks the class that matches the kernel.
 */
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

// The three overloads spread the operand array into positional arguments. The descriptor's type
// selects one, so receiveOtherwise can be written once for every operand count.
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

// The tag must be the value's own and must satisfy isNumber: whatever is not tagInt is cast to a
// float object without a check.
double numberOf(const vm::Object* v, vm::Tag tag) noexcept
{
    return tag == vm::tagInt ? static_cast<double>(static_cast<const vm::IntObj*>(v)->getValue())
                             : static_cast<const vm::FloatObj*>(v)->getValue();
}

// Reads both tags at once, so neither operand may be null.
bool bothInts(const vm::Object* a, const vm::Object* b) noexcept
{
    return a->getTag() == vm::tagInt && b->getTag() == vm::tagInt;
}

// The casts are unchecked; callers must have established that both operands are integers.
template <typename Kernel>
const vm::Object* combineInts(const vm::Object* a, const vm::Object* b, vm::ObjectFactory& f)
{
    return f.makeInt(Kernel::ints(static_cast<const vm::IntObj*>(a)->getValue(),
                                  static_cast<const vm::IntObj*>(b)->getValue()));
}

/** Two integers give the kernel's integer, any other two numbers its float; anything else goes to the
    descriptor's function, which computes the same for numbers and knows the rest. */
template <typename Kernel>
const vm::Object* combineScalars(const vm::Object* a, const vm::Object* b, vm::ObjectFactory& f,
                                 const BinaryDescriptor& d, console::ErrorRaiser& e)
{
    // Must come before the tags are read. What a null operand means is left to the descriptor's
    // function.
    if (a == nullptr || b == nullptr)
        return d.operation(a, b, f, e);

    const auto ta = a->getTag(), tb = b->getTag();
    // Repeats the test of combine() because element pairs of arrays arrive here without having
    // passed it.
    if (ta == vm::tagInt && tb == vm::tagInt)
        return combineInts<Kernel>(a, b, f);

    // At least one operand is a float here. An integer 2 with a float 1.0 becomes floats(2.0,
    // 1.0), and the result is a float object even if its value is whole.
    if (isNumber(ta) && isNumber(tb))
        return f.makeFloat(Kernel::floats(numberOf(a, ta), numberOf(b, tb)));

    return d.operation(a, b, f, e);
}

// Arrays, floats and everything else, each element pair by combineScalars. Kept out of combine(), whose
// two integers would otherwise pay for saving the registers this walk needs; flattened so that the kernel
// and the factory's making of each element's value are part of the walk rather than calls per element
// (a fifth fewer instructions an element, and a nanosecond less).
template <typename Kernel>
[[gnu::noinline, gnu::flatten]] const vm::Object*
combineOthers(const vm::Object* a, const vm::Object* b, vm::ObjectFactory& f, const BinaryDescriptor& d,
              console::ErrorRaiser& e)
{
    if (vm::objectCast<vm::ArrayObj>(a) == nullptr && vm::objectCast<vm::ArrayObj>(b) == nullptr)
        return combineScalars<Kernel>(a, b, f, d, e);

    // At least one operand is an array. Each pair is judged by its own tags, so one walk can
    // produce integers for some elements and floats for others.
    return callElementwise<2>(
        Operands2{a, b}, f, [&](const Operands2& y) { return combineScalars<Kernel>(y[0], y[1], f, d, e); });
}

// Two integers, the most common call, take no step beyond the kernel and the new value.
template <typename Kernel>
const vm::Object* combine(const vm::Object* a, const vm::Object* b, vm::ObjectFactory& f,
                          const BinaryDescriptor& d, console::ErrorRaiser& e)
{
    // Needs operands that are not null, which receiveOtherwise ensures before it calls the
    // combiner.
    if (bothInts(a, b))
        return combineInts<Kernel>(a, b, f);

    return combineOthers<Kernel>(a, b, f, d, e);
}

using Combiner = const vm::Object* (*)(const vm::Object*, const vm::Object*, vm::ObjectFactory&,
                                       const BinaryDescriptor&, console::ErrorRaiser&);

// Null means that there is no kernel and the call has to use the descriptor's function. A new
// Arithmetic value needs a case both here and in makeBinaryVOp.
Combiner combinerOf(Arithmetic kernel) noexcept
{
    switch (kernel)
    {
    case Arithmetic::add:
        return combine<kernels::Add>;
    case Arithmetic::subtract:
        return combine<kernels::Subtract>;
    case Arithmetic::multiply:
        return combine<kernels::Multiply>;
    case Arithmetic::minimum:
        return combine<kernels::Minimum>;
    case Arithmetic::maximum:
        return combine<kernels::Maximum>;
    case Arithmetic::none:
        break;
    }
    return nullptr;
}
} // namespace

// Each operand gets an inlet pin, a type matcher and an argument under the same index. With two
// operands, inlets 0 and 1 are the operands and inlet 2 is the call.
template <int numOperands, typename Descriptor>
ArgumentVOp<numOperands, Descriptor>::ArgumentVOp(int id, int serial, operators::TypeId type,
                                                  Operator* parent, const CommonOpObjs& common,
                                                  const Descriptor& descriptorToUse)
    : Operator(id, serial, type, parent, common), descriptor(descriptorToUse), callLine(common.factory, this)
{
    // Adds to the flags already set instead of replacing them.
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    setIconNumber(10);

    for (int inlet = 0; inlet < numOperands; ++inlet)
    {
        const auto name = descriptor.inletNames[inlet]();
        getInlets()->addPin(inlet, name, 0, false);
        addInletMatcher(inlet, name.toStdString(), descriptor.inletTypes[inlet]());
        // Only binary operators register for argumentChanged, since only they keep integer copies
        // of their operands.
        getArguments().addArgument(inlet, name, {}, false, {},
                                   numOperands == 2 ? static_cast<dataflow::Arguments::ArgCallback*>(this)
                                                    : nullptr);
    }

    // Lets a call read each operand through a pointer instead of looking it up by index. The slots
    // have to stay valid for the operator's lifetime.
    for (int inlet = 0; inlet < numOperands; ++inlet)
        operandSlots[static_cast<std::size_t>(inlet)] = getArguments().getValueSlot(inlet);

    if constexpr (numOperands == 2)
        combiner = combinerOf(descriptor.kernel);

    // Numbered after the operands, so that inlet < numOperands tells storing from calling.
    getInlets()->addPin(numOperands, "call", 0, true);
    getOutlets()->addPin(0, descriptor.outletName(), 0, false);
    addHeldOutlet(callLine.outlet);
}

template <int numOperands, typename Descriptor>
bool ArgumentVOp<numOperands, Descriptor>::doReceive(int inlet, const vm::Object* value,
                                                     dataflow::CallState& state)
{
    return receiveOtherwise(inlet, value, state);
}

// Keeps the integer shortcut in step with the stored arguments. Each operand inlet owns one bit of
// integerOperands: inlet 0 has 1 and inlet 1 has 2, so two integers give 3.
template <int numOperands, typename Descriptor>
void ArgumentVOp<numOperands, Descriptor>::argumentChanged(int inlet, const vm::Object* value)
{
    // As an unsigned number a negative inlet becomes very large, so one comparison rejects both
    // ends.
    if (static_cast<unsigned>(inlet) >= callLine.integers.size())
        return;

    const auto bit = static_cast<std::uint8_t>(1u << inlet);
    if (const auto* integer = vm::objectCast<vm::IntObj>(value))
    {
        callLine.integers[static_cast<std::size_t>(inlet)] = integer->getValue();
        integerOperands = static_cast<std::uint8_t>(integerOperands | bit);
    }
    else
    {
        // The old number stays in callLine.integers, but the cleared bit turns the shortcut off,
        // so it is not used.
        integerOperands = static_cast<std::uint8_t>(integerOperands & ~bit);
    }

    // Holds the call inlet's number, 2, only while both operands are integers. One comparison with
    // the incoming inlet then answers both whether this is a call and whether the shortcut
    // applies.
    callLine.integerCall = numOperands == 2 && integerOperands == bothIntegers ? numOperands : noInlet;
}

template <typename Kernel>
bool ArithmeticVOp<Kernel>::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    // Uses the copies kept by argumentChanged, so neither the operand slots nor their null check
    // are needed. Everything else, including storing an operand, goes through receiveOtherwise.
    if (__builtin_expect(inlet == integerCallInlet(), 1))
        return getOutlet()->sendIntLast(Kernel::ints(integerOperand(0), integerOperand(1)), state);

    return receiveOtherwise(inlet, value, state);
}

// The full path: stores an operand, or computes and sends. It returns false when an operand is
// missing, when the computation gives null, or when the send itself returns false.
template <int numOperands, typename Descriptor>
bool ArgumentVOp<numOperands, Descriptor>::receiveOtherwise(int inlet, const vm::Object* value,
                                                            dataflow::CallState& state)
{
    if (inlet < numOperands)
    {
        // Storing sends nothing; the result follows only on the next call.
        getArguments().setValue(inlet, value);
        return true;
    }

    std::array<const vm::Object*, numOperands> operands{};
    for (std::size_t i = 0; i < operands.size(); ++i)
    {
        operands[i] = *operandSlots[i];
        // The first missing operand ends the call with an error, before anything is computed or
        // sent.
        if (operands[i] == nullptr)
        {
            raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
            return false;
        }
    }

    auto& factory = *getFactory();
    auto& raiser = getErrorRaiser();
    const vm::Object* result = nullptr;
    if constexpr (numOperands == 2)
    {
        if (combiner != nullptr)
        {
            // The combiner handles arrays as well as single values, so binary arithmetic never
            // continues to the general path below.
            result = combiner(operands[0], operands[1], factory, descriptor, raiser);
            return result != nullptr && getOutlet()->sendLast(result, state);
        }
    }

    // Reached by three and four operands, and by binary descriptors whose kernel is none.
    result = callElementwise<numOperands>(operands, factory,
                                          [&](const std::array<const vm::Object*, numOperands>& x)
                                          { return invoke(descriptor, x, factory, raiser); });
    return result != nullptr && getOutlet()->sendLast(result, state);
}

// The class's kernel must be the one combinerOf chooses for the same descriptor; otherwise two
// integers and other operands would be computed by different operations.
std::unique_ptr<BinaryVOp> makeBinaryVOp(int id, int serial, operators::TypeId type, Operator* parent,
                                         const CommonOpObjs& common, const BinaryDescriptor& descriptor)
{
    switch (descriptor.kernel)
    {
    case Arithmetic::add:
        return std::make_unique<ArithmeticVOp<kernels::Add>>(id, serial, type, parent, common, descriptor);
    case Arithmetic::subtract:
        return std::make_unique<ArithmeticVOp<kernels::Subtract>>(id, serial, type, parent, common, descriptor);
    case Arithmetic::multiply:
        return std::make_unique<ArithmeticVOp<kernels::Multiply>>(id, serial, type, parent, common, descriptor);
    case Arithmetic::minimum:
        return std::make_unique<ArithmeticVOp<kernels::Minimum>>(id, serial, type, parent, common, descriptor);
    case Arithmetic::maximum:
        return std::make_unique<ArithmeticVOp<kernels::Maximum>>(id, serial, type, parent, common, descriptor);
    case Arithmetic::none:
        break;
    }
    // No kernel, so no integer shortcut: the plain class sends every value through
    // receiveOtherwise.
    return std::make_unique<BinaryVOp>(id, serial, type, parent, common, descriptor);
}

// The member templates are defined in this source file, so other files can link only to the
// instances listed here. A new kernel or operand count needs its own line.
template class ArgumentVOp<2, BinaryDescriptor>;
template class ArithmeticVOp<kernels::Add>;
template class ArithmeticVOp<kernels::Subtract>;
template class ArithmeticVOp<kernels::Multiply>;
template class ArithmeticVOp<kernels::Minimum>;
template class ArithmeticVOp<kernels::Maximum>;
template class ArgumentVOp<3, TernaryDescriptor>;
template class ArgumentVOp<4, QuaternaryDescriptor>;

} // namespace module
