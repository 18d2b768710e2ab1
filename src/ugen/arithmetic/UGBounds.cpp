/*
 * Limits one input to a lower and an upper bound that events can change. Prepare decides from the
 * bounds and the input flags whether the output is silent, constant or varying, and render follows
 * that decision. The per-sample path clamps without consulting it.
 */
#include "ugen/arithmetic/UGBounds.h"

#include "ugen/engine/StrideDispatch.h"
#include "ugen/engine/UnitGeneratorLibrary.h"

UGBounds::UGBounds()
{
    numInputs = 1;
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGBounds::create()
{
    return std::make_unique<UGBounds>();
}

void UGBounds::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

void UGBounds::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::upperBound)
        upper = event.getFloat();
    else if (event.getType() == UgEvent::lowerBound)
        lower = event.getFloat();
}

namespace
{
/** Inline, so that the block loop over it vectorises. */
inline float clampTo(float x, float lower, float upper) noexcept
{
    // A NaN fails this comparison and comes out as lower. With bounds 0 and 1, 1.5 gives 1 and -2
    // gives 0.
    if (x > lower)
        return upper > x ? x : upper;

    return lower;
}
} // namespace

float UGBounds::clamp(float x) const noexcept
{
    return clampTo(x, lower, upper);
}

bool UGBounds::prepare()
{
    const auto& input = inputs[0];
    stride = input.constant ? 0 : 1;
    // Silence survives only if 0 lies within the bounds: with 0.2 and 1, a silent input comes out
    // as 0.2.
    silentOutput = input.silent && lower <= 0.0f && 0.0f <= upper;
    constantOutput = !silentOutput && input.constant;
    outputs.mark(0, silentOutput, constantOutput, input.audioRate);

    return true;
}

void UGBounds::render(int n)
{
    if (silentOutput)
    {
        ++out;
    }
    else if (constantOutput)
    {
        *out++ = clamp(in[0]);
    }
    else
    {
        // Bounds and cursors in locals, the stride known at compile time: a loop that vectorises.
        const float* x = in;
        const float lo = lower, hi = upper;
        // s carries the stride as a compile-time value, so a constant input that reaches this
        // branch reads x[0] throughout.
        ugen::withStride(stride,
                         [&](auto s)
                         {
                             ugen::writeBlock(out, n, ugen::readsApart(out, n, x, s),
                                              [&](int i) { return clampTo(x[i * s], lo, hi); });
                         });
        in = x + n * stride;
        out += n;
    }
}

void UGBounds::renderOne()
{
    const float value = *in;
    in += stride;
    *out++ = clamp(value) + ugen::denormalGuard;
}
