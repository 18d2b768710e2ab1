#include "ugen/filters/UGGenFilter.h"

#include "ugen/engine/UgEngineImpl.h"
#include "ugen/filters/FilterControl.h"

#include <cmath>

std::unique_ptr<Module> UGGenFilter::create()
{
    return std::make_unique<UGGenFilter>();
}

void UGGenFilter::modeChanged() noexcept
{
    if (mode == 0 || mode == 1)
        notchInstalled = false;
    else if (mode == 3)
        notchInstalled = true;

    reset();
}

void UGGenFilter::reset()
{
    a0 = a1 = a2 = z1 = z2 = 0.0f;
    lastOmega = -1000.0f;
}

void UGGenFilter::updateFirstOrder(float f) noexcept
{
    const float sr = engine->getSampleRate();
    const float w = f <= 0.0f ? 0.0f : (f < sr * 0.5f ? f * 6.2831855f : sr * 0.5f * 6.2831855f);

    if (!filtercontrol::moved(w, lastOmega))
        return;

    lastOmega = w;
    const float t = 2.0f * sr;
    const float n = 1.0f / (w + t);
    a2 = n * (t - w);

    if (mode == 0)
    {
        a0 = a1 = w * n;
    }
    else
    {
        a0 = t * n;
        a1 = -t * n;
    }
}

void UGGenFilter::updateNotch(float f, float a) noexcept
{
    const float sr = engine->getSampleRate();
    float u, r2;

    if (a <= 0.0f)
    {
        u = -0.0f;
        r2 = 0.0f;
    }
    else if (a < 1.0f)
    {
        u = -2.0f * a;
        r2 = a * a;
    }
    else
    {
        u = -2.0f;
        r2 = 1.0f;
    }

    float frequency = f <= 20.0f ? 20.0f : f;

    if (frequency >= 0.49999f * sr)
        frequency = 0.49999f * sr;

    const float c = std::cos(frequency * 6.2831855f / sr);
    const float n = 1.0f / (std::abs(c * u) + 1.0f + r2);
    a0 = n;
    a1 = c * u * n;
    a2 = r2 * n;
}

void UGGenFilter::update() noexcept
{
    if (notchInstalled)
        updateNotch(engine->pitchToFrequency(cutoff), depth);
    else
        updateFirstOrder(engine->pitchToFrequency(cutoff));
}

float UGGenFilter::firstOrder(float x) noexcept
{
    const float y = a0 * (x + 1.0e-8f) + a1 * z1 + a2 * z2 + 1.0e-8f;
    z2 = y;
    z1 = x + 1.0e-8f;
    return y;
}

float UGGenFilter::notch(float x) noexcept
{
    const float y = a0 * (x + 1.0e-8f) + a1 * z1 + a2 * z2 + 1.0e-8f;
    z2 = z1;
    z1 = x + 1.0e-8f;
    return y;
}

template <bool Notch>
void UGGenFilter::renderSteady(int n) noexcept
{
    // The same sums as firstOrder() and notch(), with the state in locals: through the members every
    // store to the output could alias them, which forces a load and a store of each per sample.
    const float b0 = a0, b1 = a1, b2 = a2;
    float s1 = z1, s2 = z2;
    const float* x = in0;
    const int stride = stride0;
    float* y = out;

    for (int i = 0; i < n; ++i)
    {
        const float input = *x + 1.0e-8f;
        const float output = b0 * input + b1 * s1 + b2 * s2 + 1.0e-8f;
        s2 = Notch ? s1 : output;
        s1 = input;
        y[i] = output;
        x += stride;
    }

    z1 = s1;
    z2 = s2;
    in0 = x;
    out = y + n;
}

bool UGGenFilter::prepare()
{
    if (prepareChunk(128))
        perSample = inputs[1].audioRate ? PerSample::audioRate
                                        : (inputs[1].constant ? PerSample::constant : PerSample::controlRate);

    return true;
}

void UGGenFilter::render(int n)
{
    if (skipSilentChunk())
        return;

    const bool audioRate = inputs[1].audioRate || (notchInstalled && inputs[2].audioRate);
    const bool constant = inputs[1].constant && (!notchInstalled || inputs[2].constant);

    if (audioRate)
    {
        for (int i = 0; i < n; ++i)
        {
            if (notchInstalled)
            {
                depth = depth + (*in2 - depth) * depthRate + 1.0e-8f;
                in2 += stride2;
            }

            cutoff = filtercontrol::slew(cutoff, *in1, slewRate);
            in1 += stride1;
            update();
            sample();
        }
    }
    else if (constant)
    {
        cutoff = *in1;
        depth = *in2;
        update();

        if (notchInstalled)
            renderSteady<true>(n);
        else
            renderSteady<false>(n);
    }
    else
    {
        renderAtControlRate(
            n,
            [this]
            {
                cutoff = *in1;
                depth = *in2;
                update();
            },
            [this] { sample(); });
    }
}

void UGGenFilter::renderOne()
{
    switch (perSample)
    {
    case PerSample::audioRate:
        if (notchInstalled)
        {
            depth = depth + (*in2 - depth) * depthRate + 1.0e-8f;
            in2 += stride2;
        }

        cutoff = filtercontrol::slew(cutoff, *in1, slewRate);
        in1 += stride1;
        update();
        break;

    case PerSample::constant:
        if (notchInstalled)
            depth = depth + (*in2 - depth) * depthRate + 1.0e-8f;

        cutoff = filtercontrol::slew(cutoff, *in1, slewRate);
        update();
        perSample = PerSample::steady;
        break;

    case PerSample::steady:
        break;

    case PerSample::controlRate:
        if (controlsDue())
        {
            cutoff = *in1;
            depth = *in2;
            update();
        }

        cutoff = *in1;
        depth = *in2;
        in1 += stride1;
        in2 += stride2;
        break;
    }

    sample();
}
