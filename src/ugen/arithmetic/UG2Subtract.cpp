/*
 * Subtracts in1 from in0, with c standing in for a missing operand. Prepare records which side c
 * takes and classifies the chunk, and compute applies that choice for both render methods. Prepare
 * must therefore run before rendering and again when connections change.
 */
#include "ugen/arithmetic/UG2Subtract.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

std::unique_ptr<Module> UG2Subtract::create()
{
    return std::make_unique<UG2Subtract>();
}

float UG2Subtract::compute(float a, float b) const noexcept
{
    switch (operands)
    {
    case Case::constantFirst:
        return c - b;
    case Case::constantSecond:
        return a - c;
    case Case::bothConnected:
        break;
    }

    return a - b;
}

bool UG2Subtract::prepare()
{
    const auto& a = inputs[0];
    const auto& b = inputs[1];
    takeStrides();

    bool silent, constant, audio;

    // in0 is tested first, so with both inputs unconnected c is the first operand and in1 is still
    // read. With c = 1 and a silent, constant in1 the chunk is constant at 1, not silent.
    if (!inputs.isConnected(0))
    {
        operands = Case::constantFirst;
        silent = b.silent && ugen::countsAsZero(c);
        constant = b.constant;
        audio = b.audioRate;
    }
    else if (!inputs.isConnected(1))
    {
        operands = Case::constantSecond;
        silent = a.silent && ugen::countsAsZero(c);
        constant = a.constant;
        audio = a.audioRate;
    }
    else
    {
        operands = Case::bothConnected;
        silent = a.silent && b.silent;
        constant = (a.constant && (b.constant || b.silent)) || (a.silent && b.constant);
        audio = a.audioRate || b.audioRate;
    }

    markOutput(silent, constant, audio);

    // Only a zero c in second place allows a plain copy. A silent in0 does not, because the sign
    // flips: 0 - 0.25 is -0.25.
    if (silent)
        variant = Variant::silent;
    else if (constant)
        variant = Variant::constant;
    else if (operands == Case::constantSecond && ugen::countsAsZero(c))
        variant = Variant::copyIn0;
    else
        variant = Variant::general;

    return true;
}

void UG2Subtract::render(int n)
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
        break;

    case Variant::copyIn1:
    case Variant::scaleIn0:
    case Variant::scaleIn1:
    case Variant::general:
        // The operand that c replaces is still read and stepped, but compute drops its value.
        for (int i = 0; i < n; ++i, in0 += stride0, in1 += stride1)
            *out++ = compute(*in0, *in1);
        break;
    }
}

void UG2Subtract::renderOne()
{
    // Both cursors move even for a silent output, which then writes exact 0 without the guard.
    const float a = *in0;
    const float b = *in1;
    in0 += stride0;
    in1 += stride1;
    *out++ = silentOutput ? 0.0f : compute(a, b) + ugen::denormalGuard;
}
