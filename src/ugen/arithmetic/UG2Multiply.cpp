/*
 * Multiplies in0 by in1, or by c when in1 is unconnected, and avoids work when one factor holds
 * still. Prepare sorts the chunk into silent, constant, copy, scale or general from the port
 * flags. Render completes the choice for scaling, since a connected factor's value is read only
 * there and may turn the scale into a copy.
 */
#include "ugen/arithmetic/UG2Multiply.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

std::unique_ptr<Module> UG2Multiply::create()
{
    return std::make_unique<UG2Multiply>();
}

float UG2Multiply::compute(float a, float b) const noexcept
{
    return operands == Case::constantSecond ? a * c : a * b;
}

bool UG2Multiply::prepare()
{
    const auto& a = inputs[0];
    const auto& b = inputs[1];
    takeStrides();

    bool silent, constant, audio;

    if (inputs.isConnected(1))
    {
        operands = Case::bothConnected;
        // Unlike a sum, a product is silent as soon as one factor is.
        silent = a.silent || b.silent;
        constant = a.constant && b.constant;
        audio = (a.audioRate || b.audioRate) && !silent && !constant;
    }
    else
    {
        operands = Case::constantSecond;
        silent = a.silent || ugen::countsAsZero(c);
        constant = a.constant;
        audio = a.audioRate && !ugen::countsAsZero(c);
    }

    markOutput(silent, constant, audio);

    // c is already known, so a c of 1 picks the copy now and 0.5 picks scaling. For connected
    // inputs only the constant flag is used: a constant in0 becomes the factor for in1, and the
    // reverse.
    if (silent)
        variant = Variant::silent;
    else if (constant)
        variant = Variant::constant;
    else if (operands == Case::constantSecond)
        variant = ugen::countsAsOne(c) ? Variant::copyIn0 : Variant::scaleIn0;
    else if (a.constant)
        variant = Variant::scaleIn1;
    else if (b.constant)
        variant = Variant::scaleIn0;
    else
        variant = Variant::general;

    return true;
}

void UG2Multiply::render(int n)
{
    switch (variant)
    {
    case Variant::none:
    case Variant::silent:
        ++out;
        break;

    case Variant::constant:
        *out++ = compute(in0[0], in1[0]);
        break;

    case Variant::copyIn0:
        copyToOutput(in0, n);
        // Keeps in1 level with in0 although its samples are not used; a stride of 0 leaves it in
        // place.
        in1 += n * stride1;
        break;

    case Variant::copyIn1:
        copyToOutput(in1, n);
        in0 += n * stride0;
        break;

    case Variant::scaleIn0:
        // Factors are read here, not in prepare: a source renders after every module of the
        // chain was prepared.
        factor = operands == Case::constantSecond ? c : in1[0];

        if (ugen::countsAsOne(factor))
        {
            copyToOutput(in0, n);
            break;
        }

        // in0 can step by 1 without its stride, because prepare picks this variant only when in0
        // is not constant.
        for (int i = 0; i < n; ++i, ++in0)
            *out++ = *in0 * factor;
        in1 += n * stride1;
        break;

    case Variant::scaleIn1:
        factor = in0[0];

        if (ugen::countsAsOne(factor))
        {
            copyToOutput(in1, n);
            break;
        }

        for (int i = 0; i < n; ++i, ++in1)
            *out++ = *in1 * factor;
        in0 += n * stride0;
        break;

    case Variant::general:
        for (int i = 0; i < n; ++i, in0 += stride0, in1 += stride1)
            *out++ = *in0 * *in1;
        break;
    }
}

void UG2Multiply::renderOne()
{
    // A silent output gets no special case: the product is computed and the guard added as for
    // other samples.
    const float a = *in0;
    const float b = *in1;
    in0 += stride0;
    in1 += stride1;
    *out++ = compute(a, b) + ugen::denormalGuard;
}
