/*
 * Blends two signals by a position that is either constant or moves with each sample. prepare()
 * turns the input flags into strides and output marks that render() relies on, so it has to run
 * first. A moving position takes one general loop; a constant one is limited once per chunk and
 * then selects a shorter form where it can: scaling one input, copying one, or else the full
 * blend. render() itself moves the cursors bound in declarePorts().
 */
#include "ugen/mixing/UGLinearCrossfade.h"

#include "ugen/engine/StrideDispatch.h"
#include "ugen/engine/UnitGeneratorLibrary.h"

UGLinearCrossfade::UGLinearCrossfade()
{
    numInputs = 3;
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGLinearCrossfade::create()
{
    return std::make_unique<UGLinearCrossfade>();
}

void UGLinearCrossfade::declarePorts()
{
    for (int i = 0; i < 3; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

void UGLinearCrossfade::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        position = event.getFloat();
}

bool UGLinearCrossfade::prepare()
{
    // Stride 0 rereads one held value for the whole chunk; stride 1 walks the buffer.
    for (int i = 0; i < 3; ++i)
        stride[i] = inputs[i].constant ? 0 : 1;

    // Silence needs both signals: with A and B at 0 the blend is 0 at any position.
    if (inputs[0].silent && inputs[1].silent)
        outputs.markSilent(0);

    if (inputs[0].audioRate || inputs[1].audioRate || inputs[2].audioRate)
        outputs.markAudioRate(0);

    return true;
}

// Evaluated once per chunk for a constant in2: base 0.5 with offset 0.7 gives 1.2, limited to 1.
float UGLinearCrossfade::positionFor(float offset) const noexcept
{
    const float p = position + offset;

    if (p <= 0.0f)
        return 0.0f;

    return p >= 1.0f ? 1.0f : p;
}

// Passes input k through unblended, as a fill when its stride is 0. It moves in[k] and out itself,
// so the caller advances just the other signal's cursor.
void UGLinearCrossfade::copyOrFill(int k, int n) noexcept
{
    const float* x = in[k];
    float* y = out;
    ugen::withStride(
        stride[k], [&](auto s)
        { ugen::writeBlock(y, n, ugen::readsApart(y, n, x, s), [&](int i) { return x[i * s]; }); });
    in[k] += n * stride[k];
    out += n;
}

void UGLinearCrossfade::render(int n)
{
    if (outputs[0].silent)
    {
        // A silent output advances by one position whatever n is, and no input is read.
        ++out;
        return;
    }

    // Cursors in locals, strides known at compile time; the cursors move on by the whole chunk.
    const float* a = in[0];
    const float* b = in[1];

    if (!inputs[2].constant)
    {
        const float* fade = in[2];
        // A local, because a float store through y could alias the member and force a reload for
        // each sample.
        const float base = position;
        float* y = out;

        ugen::withStrides(stride[0], stride[1],
                          [&](auto sa, auto sb)
                          {
                              const bool apart = ugen::readsApart(y, n, a, sa) &&
                                                 ugen::readsApart(y, n, b, sb) &&
                                                 ugen::readsApart(y, n, fade, 1);
                              ugen::writeBlock(y, n, apart,
                                               [&](int i)
                                               {
                                                   // positionFor() on a local copy of the base position.
                                                   const float q = base + fade[i];
                                                   const float p = q <= 0.0f ? 0.0f : (q >= 1.0f ? 1.0f : q);
                                                   const float x = a[i * sa];
                                                   return x + p * (b[i * sb] - x);
                                               });
                          });

        for (int k = 0; k < 3; ++k)
            in[k] += n * stride[k];

        out += n;
        return;
    }

    const float p = positionFor(*in[2]);
    float* y = out;

    // With A at 0 the blend shrinks to p x B, and A's cursor stays where it is.
    if (inputs[0].silent)
    {
        ugen::withStride(
            stride[1], [&](auto sb)
            { ugen::writeBlock(y, n, ugen::readsApart(y, n, b, sb), [&](int i) { return p * b[i * sb]; }); });
        in[1] += n * stride[1];
        out += n;
    }
    else if (inputs[1].silent)
    {
        ugen::withStride(stride[0],
                         [&](auto sa) {
                             ugen::writeBlock(y, n, ugen::readsApart(y, n, a, sa),
                                              [&](int i) { return (1.0f - p) * a[i * sa]; });
                         });
        in[0] += n * stride[0];
        out += n;
    }
    else if (ugen::countsAsZero(p))
    {
        copyOrFill(0, n);
        in[1] += n * stride[1];
    }
    else if (ugen::countsAsOne(p))
    {
        copyOrFill(1, n);
        in[0] += n * stride[0];
    }
    else
    {
        // With A = 0.2, B = 1.0 and p = 0.75 a sample is 0.2 + 0.75 x 0.8 = 0.8.
        ugen::withStrides(stride[0], stride[1],
                          [&](auto sa, auto sb)
                          {
                              ugen::writeBlock(
                                  y, n, ugen::readsApart(y, n, a, sa) && ugen::readsApart(y, n, b, sb),
                                  [&](int i) { return a[i * sa] + p * (b[i * sb] - a[i * sa]); });
                          });
        in[0] += n * stride[0];
        in[1] += n * stride[1];
        out += n;
    }
}
