/*
 * Divides in0 by in1, with c taking the place of a missing operand, and treats division by zero as
 * zero. Prepare settles which operand c replaces and whether the chunk is silent, constant or
 * general. Both render methods then rely on that choice through compute, so prepare has to come
 * first.
 */
#include "ugen/arithmetic/UG2Divide.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

std::unique_ptr<Module> UG2Divide::create()
{
    return std::make_unique<UG2Divide>();
}

// With both connected, 3 / 0 gives 0 * (3 * 0) = 0, while an infinite numerator gives 0 * NaN =
// NaN. A c used as divisor is not tested here, because prepare makes the output silent when it
// counts as zero.
float UG2Divide::compute(float a, float b) const noexcept
{
    switch (operands)
    {
    case Case::constantFirst:
        return ugen::countsAsZero(b) ? b * 0.0f : c / b;
    case Case::constantSecond:
        return a / c;
    case Case::bothConnected:
        break;
    }

    // Keeps a NaN or infinite numerator visible instead of hiding it behind the zero.
    return ugen::countsAsZero(b) ? b * (a * 0.0f) : a / b;
}

bool UG2Divide::prepare()
{
    const auto& a = inputs[0];
    const auto& b = inputs[1];
    takeStrides();

    bool silent, constant, audio;

    if (!inputs.isConnected(0))
    {
        operands = Case::constantFirst;
        silent = b.silent;
        constant = b.constant;
        audio = b.audioRate;
    }
    else if (!inputs.isConnected(1))
    {
        operands = Case::constantSecond;
        silent = ugen::countsAsZero(c) || a.silent;
        constant = a.constant;
        audio = a.audioRate;
    }
    else
    {
        operands = Case::bothConnected;
        // One silent side is enough: a zero numerator gives 0, and so does a zero divisor.
        silent = a.silent || b.silent;
        constant = a.constant && b.constant;
        audio = a.audioRate || b.audioRate;
    }

    markOutput(silent, constant, audio);
    variant = silent ? Variant::silent : (constant ? Variant::constant : Variant::general);
    return true;
}

void UG2Divide::render(int n)
{
    switch (variant)
    {
    case Variant::none:
    case Variant::silent:
        ++out;
        break;

    case Variant::constant:
    {
        // A zero divisor writes 0 here as on the block path, rather than leaving
        // sample 0 holding whatever an earlier chunk wrote.
        const float divisor = operands == Case::constantSecond ? c : in1[0];
        *out++ = ugen::countsAsZero(divisor) ? 0.0f : compute(in0[0], in1[0]);
        break;
    }

    case Variant::copyIn0:
    case Variant::copyIn1:
    case Variant::scaleIn0:
    case Variant::scaleIn1:
    case Variant::general:
        // A zero divisor is left to compute here, so a NaN or infinite in0 still shows, whereas
        // the constant and per-sample paths write plain 0.
        for (int i = 0; i < n; ++i, in0 += stride0, in1 += stride1)
            *out++ = compute(*in0, *in1);
        break;
    }
}

void UG2Divide::renderOne()
{
    // Both pointers are read even when c replaces one of the values, so both must be readable.
    const float a = *in0;
    const float b = *in1;
    in0 += stride0;
    in1 += stride1;

    const float divisor = operands == Case::constantSecond ? c : b;

    if (silentOutput || ugen::countsAsZero(divisor))
        *out++ = 0.0f;
    else
        *out++ = compute(a, b) + ugen::denormalGuard;
}
