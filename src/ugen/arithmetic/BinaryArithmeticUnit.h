#pragma once

#include "ugen/arithmetic/LaneSelect.h"
#include "ugen/engine/Module.h"
#include "ugen/engine/UnitGeneratorLibrary.h"

/**
    The two-input arithmetic units: one module template, and one small policy
    per operation that carries what differs between them.

    Every unit has two inputs, one output and a constant c (UgEvent::setConstant)
    that stands for an unconnected operand: for in1 whenever in1 is unconnected,
    and, for the operations that allow it, for in0 when in0 is unconnected
    (checked first). Constant inputs read with stride 0 and block inputs with
    stride 1, so one loop serves every mix of the two.

    An operation policy, deriving from OperationDefaults what it keeps, gives:
    - typeId, the registered type;
    - constantMayTakeFirst, whether c stands for an unconnected in0;
    - apply<Operands>(a, b), the result once c has taken its operand's place;
    - nature(), whether the output is silent, constant or audio rate;
    - blockPath(), the cheapest way to render a chunk that is neither silent nor constant;
    - silenceWritesZero, whether a per-sample render of a silent output writes 0
      rather than the computed value;
    - zeroDivisorGivesZero, whether a second operand that counts as zero writes 0
      on the constant and per-sample paths.
*/
namespace arithmetic
{

/** Which operand, if any, the constant c stands for. */
enum class Operands
{
    bothConnected,
    constantFirst,
    constantSecond
};

/** How prepare leaves the next chunk to render. */
enum class BlockPath
{
    silent,
    constant,
    copyIn0,
    copyIn1,
    scaleIn0, ///< in1 holds one value for the chunk, read when rendering
    scaleIn1, ///< in0 holds one value for the chunk, read when rendering
    general
};

struct OutputNature
{
    bool silent, constant, audioRate;
};

/** What an operation keeps unless it says otherwise. */
struct OperationDefaults
{
    static constexpr bool constantMayTakeFirst = false;
    static constexpr bool silenceWritesZero = true;
    static constexpr bool zeroDivisorGivesZero = false;

    /** Silent when every operand is (c counts as silent when it counts as zero). */
    static OutputNature nature(Operands k, const InputPort& a, const InputPort& b, float c) noexcept;
};

struct Addition : OperationDefaults
{
    static constexpr int typeId = 11;

    template <Operands>
    static float apply(float a, float b) noexcept
    {
        return a + b;
    }

    static BlockPath blockPath(Operands k, const InputPort& a, const InputPort& b, float c) noexcept;
};

struct Subtraction : OperationDefaults
{
    static constexpr int typeId = 13;
    static constexpr bool constantMayTakeFirst = true;

    template <Operands>
    static float apply(float a, float b) noexcept
    {
        return a - b;
    }

    static BlockPath blockPath(Operands k, const InputPort& a, const InputPort& b, float c) noexcept;
};

struct Multiplication : OperationDefaults
{
    static constexpr int typeId = 7;
    static constexpr bool silenceWritesZero = false;

    template <Operands>
    static float apply(float a, float b) noexcept
    {
        return a * b;
    }

    static OutputNature nature(Operands k, const InputPort& a, const InputPort& b, float c) noexcept;
    static BlockPath blockPath(Operands k, const InputPort& a, const InputPort& b, float c) noexcept;
};

struct Division : OperationDefaults
{
    static constexpr int typeId = 14;
    static constexpr bool constantMayTakeFirst = true;
    static constexpr bool zeroDivisorGivesZero = true;

    /**
        A divisor that counts as zero gives a zero that keeps a NaN or infinite numerator visible. Both
        candidates are computed and one taken without a branch (a division by zero only yields a value
        that is dropped), so that the block loop vectorises.
    */
    template <Operands K>
    static float apply(float a, float b) noexcept
    {
        if constexpr (K == Operands::constantSecond)
        {
            return a / b; // a zero c makes the output silent before this is reached
        }
        else
        {
            const float quotient = a / b;
            const float zero = K == Operands::constantFirst ? b * 0.0f : b * (a * 0.0f);
            return ugen::selectLane(ugen::countsAsZero(b), zero, quotient);
        }
    }

    static OutputNature nature(Operands k, const InputPort& a, const InputPort& b, float c) noexcept;
    static BlockPath blockPath(Operands, const InputPort&, const InputPort&, float) noexcept
    {
        return BlockPath::general;
    }
};

} // namespace arithmetic

template <typename Operation>
class BinaryArithmeticUnit : public Module
{
public:
    static constexpr int typeId = Operation::typeId;

    BinaryArithmeticUnit();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;

private:
    using Operands = arithmetic::Operands;
    using BlockPath = arithmetic::BlockPath;

    template <Operands K>
    float compute(float a, float b) const noexcept
    {
        return Operation::template apply<K>(K == Operands::constantFirst ? c : a,
                                            K == Operands::constantSecond ? c : b);
    }

    float compute(float a, float b) const noexcept;
    /** The second operand as the operation sees it: c when c stands for in1. */
    float secondOperand(float b) const noexcept { return operands == Operands::constantSecond ? c : b; }

    template <Operands K>
    void renderGeneral(int n) noexcept;
    void copy(const float*& from, const float*& other, int otherStride, int n) noexcept;
    void scale(const float*& from, const float*& other, int otherStride, float factor, bool factorFirst,
               int n) noexcept;

    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float c = 0.0f;
    int stride0 = 0, stride1 = 0;
    float* out = nullptr;
    bool silentOutput = false;
    Operands operands = Operands::bothConnected;
    BlockPath path = BlockPath::silent;
};

extern template class BinaryArithmeticUnit<arithmetic::Addition>;
extern template class BinaryArithmeticUnit<arithmetic::Subtraction>;
extern template class BinaryArithmeticUnit<arithmetic::Multiplication>;
extern template class BinaryArithmeticUnit<arithmetic::Division>;

/** in0 + in1; c stands for an unconnected in1. */
using UG2Add = BinaryArithmeticUnit<arithmetic::Addition>;
/** in0 - in1; c stands for an unconnected in0, else for an unconnected in1. */
using UG2Subtract = BinaryArithmeticUnit<arithmetic::Subtraction>;
/** in0 x in1; c stands for an unconnected in1. A factor within 1e-6 of 1 copies the other operand. */
using UG2Multiply = BinaryArithmeticUnit<arithmetic::Multiplication>;
/** in0 / in1; c stands for an unconnected in0, else for an unconnected in1. A divisor that counts as zero
 * gives 0. */
using UG2Divide = BinaryArithmeticUnit<arithmetic::Division>;
