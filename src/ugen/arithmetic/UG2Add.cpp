/*
 * Adds in0 to in1, or to c when in1 is unconnected. Prepare reads the port flags, marks the output
 * and picks a variant, so it must run before a chunk is rendered. Render follows that variant for
 * a block, while renderOne works from the strides and silentOutput instead.
 */
#include "ugen/arithmetic/UG2Add.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

std::unique_ptr<Module> UG2Add::create()
{
    return std::make_unique<UG2Add>();
}

bool UG2Add::prepare()
{
    const auto& a = inputs[0];
    const auto& b = inputs[1];
    takeStrides();
    in1Connected = inputs.isConnected(1);

    bool silent, constant, audio;

    if (in1Connected)
    {
        silent = a.silent && b.silent;
        // A silent operand adds nothing, so constant plus silent is still constant even if the
        // silent port is not flagged constant itself.
        constant = (a.constant && (b.constant || b.silent)) || (a.silent && b.constant);
        audio = a.audioRate || b.audioRate;
    }
    else
    {
        silent = a.silent && ugen::countsAsZero(c);
        constant = a.constant;
        audio = a.audioRate;
    }

    markOutput(silent, constant, audio);

    // Silence is tested first because a silent chunk may also be flagged constant. The copies come
    // after the c case, since the flags of in1 matter only when it is connected.
    if (silent)
        variant = Variant::silent;
    else if (constant)
        variant = Variant::constant;
    else if (!in1Connected)
        variant = Variant::sumConstant;
    else if (a.silent)
        variant = Variant::copyIn1;
    else if (b.silent)
        variant = Variant::copyIn0;
    else
        variant = Variant::sum;

    return true;
}

void UG2Add::render(int n)
{
    switch (variant)
    {
    case Variant::none:
    case Variant::silent:
        ++out;
        break;

    case Variant::constant:
        *out++ = in0[0] + (in1Connected ? in1[0] : c);
        break;

    case Variant::copyIn0:
        copyToOutput(in0, n);
        break;

    case Variant::copyIn1:
        copyToOutput(in1, n);
        break;

    case Variant::sum:
        for (int i = 0; i < n; ++i, in0 += stride0, in1 += stride1)
            *out++ = *in0 + *in1;
        break;

    case Variant::sumConstant:
        for (int i = 0; i < n; ++i, in0 += stride0)
            *out++ = *in0 + c;
        break;
    }
}

void UG2Add::renderOne()
{
    // in1 is dereferenced only when connected.
    const float a = *in0;
    const float b = in1Connected ? *in1 : c;
    in0 += stride0;
    in1 += stride1;
    *out++ = silentOutput ? 0.0f : a + b + ugen::denormalGuard;
}
