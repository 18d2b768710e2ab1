#pragma once

#include "patch/cables/Outlet.h"
#include "patch/generic/GenericOpDescriptors.h"
#include "patch/operators/Operator.h"
#include "patch/pins/Arguments.h"

#include <array>
#include <memory>

namespace module
{

/**
    A function of two to four operands: one argument inlet per operand (named
    and typed by the descriptor, with an empty default text), then the trigger
    inlet "call", which computes with the stored operands and sends the result.
    A missing operand raises "missing argument" and sends nothing.

    An operation whose descriptor names an arithmetic kernel computes numbers,
    and arrays of them, with the kernel inline; anything else it hands to the
    descriptor's function, as every other operation does.
*/
template <int numOperands, typename Descriptor>
class ArgumentVOp : public Operator, private dataflow::Arguments::ArgCallback
{
public:
    ArgumentVOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                const Descriptor& descriptor);

    const Descriptor& getDescriptor() const noexcept { return descriptor; }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

protected:
    /** doReceive() for everything but an arithmetic call on two integers. */
    [[gnu::noinline]] bool receiveOtherwise(int inlet, const vm::Object* value, dataflow::CallState& state);

    Outlet* getOutlet() noexcept { return &callLine.outlet; }

    /** The trigger inlet while both operands of a two-operand function are integers, integerOperand()
        giving each, else no inlet at all: kept as the argument store sets them, so that one comparison
        tells a call on two integers from everything else, and such a call reads nothing more. */
    int integerCallInlet() const noexcept { return callLine.integerCall; }
    std::int64_t integerOperand(int inlet) const noexcept
    {
        return callLine.integers[static_cast<std::size_t>(inlet)];
    }

private:
    void argumentChanged(int inlet, const vm::Object* value) override;
    /** The store has dropped its values (unpin tells nobody): nothing is known to be an integer. */
    void releaseRunState() override
    {
        integerOperands = 0;
        callLine.integerCall = noInlet;
    }

    using Combiner = const vm::Object* (*)(const vm::Object*, const vm::Object*, vm::ObjectFactory&,
                                           const BinaryDescriptor&, console::ErrorRaiser&);

    const Descriptor& descriptor;
    // Two operands whose descriptor names a kernel: its inline computation of the pair, else null.
    Combiner combiner = nullptr;
    // Where the argument store keeps each operand: read on every call without a look-up.
    std::array<const vm::Object* const*, numOperands> operandSlots{};
    // Two operands: bit i set while operand i is an integer, whose value integers[i] holds.
    static constexpr std::uint8_t bothIntegers = 3;
    static constexpr int noInlet = -1;
    std::uint8_t integerOperands = 0;

    // What a call on two integers reads, the outlet's lone cable included, on one cache line of
    // its own: a chain of such calls then reads two lines of each operator, this and its first.
    struct alignas(64) CallLine
    {
        CallLine(vm::ObjectFactory* factory, Operator* owner) noexcept : outlet(factory, owner, 0) {}

        int integerCall = noInlet;
        std::array<std::int64_t, 2> integers{};
        Outlet outlet;
    };
    CallLine callLine;
};

class BinaryVOp : public ArgumentVOp<2, BinaryDescriptor>
{
public:
    using ArgumentVOp::ArgumentVOp;
};

/**
    A BinaryVOp whose descriptor names the arithmetic kernel K: a call on two integers computes
    with K inline, from the integers the argument store's callbacks keep, and sends the result
    without a call of its own before the send, so that it keeps nothing across one and needs no
    frame. Everything else it computes as BinaryVOp does.
*/
template <typename Kernel>
class ArithmeticVOp final : public BinaryVOp
{
public:
    using BinaryVOp::BinaryVOp;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
};

class TernaryVOp final : public ArgumentVOp<3, TernaryDescriptor>
{
public:
    using ArgumentVOp::ArgumentVOp;
};

class QuaternaryVOp final : public ArgumentVOp<4, QuaternaryDescriptor>
{
public:
    using ArgumentVOp::ArgumentVOp;
};

/** The operator of a binary descriptor: an ArithmeticVOp when the descriptor names a kernel, else a BinaryVOp. */
std::unique_ptr<BinaryVOp> makeBinaryVOp(int id, int serial, operators::TypeId type, Operator* parent,
                                         const CommonOpObjs& common, const BinaryDescriptor& descriptor);

extern template class ArgumentVOp<2, BinaryDescriptor>;
extern template class ArgumentVOp<3, TernaryDescriptor>;
extern template class ArgumentVOp<4, QuaternaryDescriptor>;

} // namespace module
