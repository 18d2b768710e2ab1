/*
 * Adds two signals, or one signal and a stored constant, doing as little work as the inputs allow.
 * prepare reads the port flags, marks the output and picks a variant; render follows that variant
 * for a whole block, while renderOne computes one sample per call from the strides, in1Connected
 * and silentOutput. prepare must therefore run before either of them.
 */
#include "ugen/UG2Add.h"

#include "ugen/UnitGeneratorLibrary.h"

#include <cstring>

UG2Add::UG2Add()
{
    numInputs = 2;
    numOutputs = 1;
}

std::unique_ptr<Module> UG2Add::create()
{
    return std::make_unique<UG2Add>();
}

void UG2Add::declarePorts()
{
    inputs.bind(0, &in0);
    inputs.bind(1, &in1);
    outputs.bind(0, &out);
}

void UG2Add::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        c = event.getFloat();
}

bool UG2Add::prepare()
{
    const auto& a = inputs[0];
    const auto& b = inputs[1];
    // Stride 0 keeps rereading the single value of a constant input.
    stride0 = a.constant ? 0 : 1;
    stride1 = b.constant ? 0 : 1;
    in1Connected = inputs.isConnected(1);

    bool silent, constant, audio;

    if (in1Connected)
    {
        silent = a.silent && b.silent;
        // A constant plus a silent input is constant, whether or not the silent one is also
        // flagged constant.
        constant = (a.constant && (b.constant || b.silent)) || (a.silent && b.constant);
        audio = a.audioRate || b.audioRate;
    }
    else
    {
        silent = a.silent && ugen::countsAsZero(c);
        constant = a.constant;
        audio = a.audioRate;
    }

    if (silent)
        outputs.markSilent(0);
    else if (constant)
        outputs.markConstant(0);

    if (audio)
        outputs.markAudioRate(0);

    silentOutput = silent;

    // Silence is tested first because an output can qualify as both silent and constant.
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
    // No sample is written, since prepare has marked the output silent; the cursor still moves by
    // one.
    case Variant::silent:
        ++out;
        break;

    case Variant::constant:
        *out++ = in0[0] + (in1Connected ? in1[0] : c);
        break;

    case Variant::copyIn0:
        std::memcpy(out, in0, sizeof(float) * static_cast<std::size_t>(n));
        out += n;
        in0 += n;
        break;

    case Variant::copyIn1:
        std::memcpy(out, in1, sizeof(float) * static_cast<std::size_t>(n));
        out += n;
        in1 += n;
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
    const float a = *in0;
    // An unconnected in1 is not read at all; c takes its place.
    const float b = in1Connected ? *in1 : c;
    in0 += stride0;
    in1 += stride1;
    *out++ = silentOutput ? 0.0f : a + b + ugen::denormalGuard;
}
