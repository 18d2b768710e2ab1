/*
 * Renders a two-operand arithmetic unit for four operations, choosing a cheap path where the
 * inputs allow one. Each operation's static functions work out, from the port flags and the
 * constant, what the output will be and which block path fits. prepare stores both answers and so
 * must run before rendering; render follows the path for a whole block, while renderOne takes one
 * sample per call. The cursors are members that rendering moves along, and the general and scaling
 * paths go sample by sample when an input overlaps the output.
 */
#include "ugen/arithmetic/BinaryArithmeticUnit.h"

#include "ugen/engine/StrideDispatch.h"

#include <cstring>

namespace arithmetic
{

OutputNature OperationDefaults::nature(Operands operands, const InputPort& a, const InputPort& b,
                                       float c) noexcept
{
    // With one constant operand the rate comes from the other input, and the output is silent only
    // if that input is silent and c counts as zero.
    switch (operands)
    {
    case Operands::constantFirst:
        return {b.silent && ugen::countsAsZero(c), b.constant, b.audioRate};
    case Operands::constantSecond:
        return {a.silent && ugen::countsAsZero(c), a.constant, a.audioRate};
    case Operands::bothConnected:
        break;
    }

    // A constant and a silent input give a constant, even if the silent one is not flagged
    // constant.
    return {a.silent && b.silent, (a.constant && (b.constant || b.silent)) || (a.silent && b.constant),
            a.audioRate || b.audioRate};
}

BlockPath Addition::blockPath(Operands k, const InputPort& a, const InputPort& b, float) noexcept
{
    // A copy is looked for only between two connected inputs; a stored constant goes through the
    // general loop.
    if (k != Operands::bothConnected)
        return BlockPath::general;

    // Adding silence is a copy.
    if (a.silent)
        return BlockPath::copyIn1;

    return b.silent ? BlockPath::copyIn0 : BlockPath::general;
}

BlockPath Subtraction::blockPath(Operands k, const InputPort&, const InputPort&, float c) noexcept
{
    // Subtracting 0 changes nothing, whereas a zero in first place still has to negate in1, so
    // that case is not a copy.
    return k == Operands::constantSecond && ugen::countsAsZero(c) ? BlockPath::copyIn0 : BlockPath::general;
}

OutputNature Multiplication::nature(Operands k, const InputPort& a, const InputPort& b, float c) noexcept
{
    if (k == Operands::constantSecond)
        return {a.silent || ugen::countsAsZero(c), a.constant, a.audioRate && !ugen::countsAsZero(c)};

    // Either silent factor silences the product, and a silent or constant product is not reported
    // as audio rate.
    const bool silent = a.silent || b.silent;
    const bool constant = a.constant && b.constant;
    return {silent, constant, (a.audioRate || b.audioRate) && !silent && !constant};
}

BlockPath Multiplication::blockPath(Operands k, const InputPort& a, const InputPort& b, float c) noexcept
{
    if (k == Operands::constantSecond)
        return ugen::countsAsOne(c) ? BlockPath::copyIn0 : BlockPath::scaleIn0;

    // When both inputs are constant prepare has already taken the silent or constant path, so a
    // held factor here meets a varying input.
    if (a.constant)
        return BlockPath::scaleIn1;

    return b.constant ? BlockPath::scaleIn0 : BlockPath::general;
}

OutputNature Division::nature(Operands k, const InputPort& a, const InputPort& b, float c) noexcept
{
    // A zero divisor, whether a silent in1 or a c that counts as zero, is declared as silence
    // rather than as an infinite result.
    switch (k)
    {
    case Operands::constantFirst:
        return {b.silent, b.constant, b.audioRate};
    case Operands::constantSecond:
        return {ugen::countsAsZero(c) || a.silent, a.constant, a.audioRate};
    case Operands::bothConnected:
        break;
    }

    return {a.silent || b.silent, a.constant && b.constant, a.audioRate || b.audioRate};
}

} // namespace arithmetic

template <typename Operation>
BinaryArithmeticUnit<Operation>::BinaryArithmeticUnit()
{
    numInputs = 2;
    numOutputs = 1;
    reusesPreparation = true;
}

template <typename Operation>
std::unique_ptr<Module> BinaryArithmeticUnit<Operation>::create()
{
    return std::make_unique<BinaryArithmeticUnit>();
}

template <typename Operation>
void BinaryArithmeticUnit<Operation>::declarePorts()
{
    inputs.bind(0, &in0);
    inputs.bind(1, &in1);
    outputs.bind(0, &out);
}

template <typename Operation>
void BinaryArithmeticUnit<Operation>::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        c = event.getFloat();
}

template <typename Operation>
float BinaryArithmeticUnit<Operation>::compute(float a, float b) const noexcept
{
    // Maps the stored operand choice to the compile-time one. The single-value callers use it,
    // while renderGeneral names its case directly.
    switch (operands)
    {
    case Operands::constantFirst:
        return compute<Operands::constantFirst>(a, b);
    case Operands::constantSecond:
        return compute<Operands::constantSecond>(a, b);
    case Operands::bothConnected:
        break;
    }

    return compute<Operands::bothConnected>(a, b);
}

template <typename Operation>
bool BinaryArithmeticUnit<Operation>::prepare()
{
    const auto& a = inputs[0];
    const auto& b = inputs[1];
    // A constant input holds one value, which stride 0 keeps rereading.
    stride0 = a.constant ? 0 : 1;
    stride1 = b.constant ? 0 : 1;

    // The first match wins: with neither input connected, c stands for in0 if the operation allows
    // that, otherwise for in1.
    if (Operation::constantMayTakeFirst && !inputs.isConnected(0))
        operands = Operands::constantFirst;
    else if (!inputs.isConnected(1))
        operands = Operands::constantSecond;
    else
        operands = Operands::bothConnected;

    const auto nature = Operation::nature(operands, a, b, c);
    outputs.mark(0, nature.silent, nature.constant, nature.audioRate);
    silentOutput = nature.silent;

    // Silent and constant outrank the operation's own choice, so blockPath need only deal with an
    // output that varies.
    if (nature.silent)
        path = BlockPath::silent;
    else if (nature.constant)
        path = BlockPath::constant;
    else
        path = Operation::blockPath(operands, a, b, c);

    return true;
}

template <typename Operation>
void BinaryArithmeticUnit<Operation>::render(int n)
{
    switch (path)
    {
    // Only the cursor moves; the mark made in prepare carries the silence.
    case BlockPath::silent:
        ++out;
        break;

    case BlockPath::constant:
        // A zero divisor writes 0 here as on the other paths, rather than leaving
        // sample 0 holding whatever an earlier chunk wrote.
        if (Operation::zeroDivisorGivesZero && ugen::countsAsZero(secondOperand(in1[0])))
            *out++ = 0.0f;
        else
            *out++ = compute(in0[0], in1[0]);
        break;

    case BlockPath::copyIn0:
        copy(in0, in1, stride1, n);
        break;

    case BlockPath::copyIn1:
        copy(in1, in0, stride0, n);
        break;

    case BlockPath::scaleIn0:
        // The held operand is read here, not in prepare: a source renders after every
        // module of the chain was prepared.
        scale(in0, in1, stride1, secondOperand(in1[0]), false, n);
        break;

    case BlockPath::scaleIn1:
        // true keeps the held value as the left operand, which matters where the operation is not
        // commutative.
        scale(in1, in0, stride0, in0[0], true, n);
        break;

    case BlockPath::general:
        if (operands == Operands::constantFirst)
            renderGeneral<Operands::constantFirst>(n);
        else if (operands == Operands::constantSecond)
            renderGeneral<Operands::constantSecond>(n);
        else
            renderGeneral<Operands::bothConnected>(n);
        break;
    }
}

template <typename Operation>
template <arithmetic::Operands K>
void BinaryArithmeticUnit<Operation>::renderGeneral(int n) noexcept
{
    const float* a = in0;
    const float* b = in1;
    float* y = out;
    bool apart = false;

    // Apart from the output, cursors and the constant in locals and the strides known at compile time:
    // a loop that vectorises. An input that shares the output is read sample by sample after each write,
    // as it always was.
    ugen::withStrides(stride0, stride1,
                      [&](auto sa, auto sb)
                      {
                          // If either input overlaps the output nothing is written here, and the
                          // loop at the end starts from cursors that have not moved.
                          apart = ugen::readsApart(y, n, a, sa) && ugen::readsApart(y, n, b, sb);

                          if (apart)
                          {
                              const float k = c;
                              ugen::writeApart(y, n,
                                               [&](int i)
                                               {
                                                   return Operation::template apply<K>(
                                                       K == Operands::constantFirst ? k : a[i * sa],
                                                       K == Operands::constantSecond ? k : b[i * sb]);
                                               });
                          }
                      });

    if (apart)
    {
        // With n = 64 and strides 1 and 0, in0 and out move by 64 while in1 stays on its held
        // value.
        in0 = a + n * stride0;
        in1 = b + n * stride1;
        out = y + n;
        return;
    }

    for (int i = 0; i < n; ++i, in0 += stride0, in1 += stride1)
        *out++ = compute<K>(*in0, *in1);
}

template <typename Operation>
void BinaryArithmeticUnit<Operation>::copy(const float*& from, const float*& other, int otherStride,
                                           int n) noexcept
{
    // from must be a varying input, as n samples are read from it. other is not read but still
    // moves by its own stride, which keeps the two cursors level.
    std::memcpy(out, from, sizeof(float) * static_cast<std::size_t>(n));
    out += n;
    from += n;
    other += n * otherStride;
}

template <typename Operation>
void BinaryArithmeticUnit<Operation>::scale(const float*& from, const float*& other, int otherStride,
                                            float factor, bool factorFirst, int n) noexcept
{
    // Tested while rendering because prepare cannot yet know the value of a held input.
    if (ugen::countsAsOne(factor))
    {
        // copy moves other as well, so going on to the end of this method would move it twice.
        copy(from, other, otherStride, n);
        return;
    }

    if (ugen::readsApart(out, n, from, 1))
    {
        // Straight into the output: a loop that vectorises.
        const float* x = from;

        if (factorFirst)
            ugen::writeApart(out, n,
                             [&](int i)
                             { return Operation::template apply<Operands::bothConnected>(factor, x[i]); });
        else
            ugen::writeApart(out, n,
                             [&](int i)
                             { return Operation::template apply<Operands::bothConnected>(x[i], factor); });

        out += n;
        from += n;
    }
    else
    {
        // Each sample is read only after the previous one is written, so an overlapping input sees
        // the new values.
        for (int i = 0; i < n; ++i, ++from)
            *out++ = factorFirst ? Operation::template apply<Operands::bothConnected>(factor, *from)
                                 : Operation::template apply<Operands::bothConnected>(*from, factor);
    }

    other += n * otherStride;
}

template <typename Operation>
void BinaryArithmeticUnit<Operation>::renderOne()
{
    // Both operands are read before the write, so an output that shares a sample with an input
    // cannot alter them.
    const float a = *in0;
    const float b = *in1;
    in0 += stride0;
    in1 += stride1;

    // Zeros are written exactly; the guard is added to computed samples only.
    if ((Operation::silenceWritesZero && silentOutput) ||
        (Operation::zeroDivisorGivesZero && ugen::countsAsZero(secondOperand(b))))
        *out++ = 0.0f;
    else
        *out++ = compute(a, b) + ugen::denormalGuard;
}

// The template's member bodies live in this source file, so each operation used elsewhere needs an
// explicit instantiation here; without it the program would not link.
template class BinaryArithmeticUnit<arithmetic::Addition>;
template class BinaryArithmeticUnit<arithmetic::Subtraction>;
template class BinaryArithmeticUnit<arithmetic::Multiplication>;
template class BinaryArithmeticUnit<arithmetic::Division>;
