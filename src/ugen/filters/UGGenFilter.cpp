/*
 * Runs a three-term weighted sum over the signal, with weights worked out from a cutoff and, for
 * the notch, a depth. update() turns those two controls into a0, a1 and a2, while z1 and z2 carry
 * the signal history from block to block. prepare() picks how renderOne() treats its controls;
 * render() works out its own path from the inputs. The block loops use local copies and write them
 * back at the end, so either entry point can continue from the other.
 */
#include "ugen/filters/UGGenFilter.h"

#include "ugen/engine/StrideDispatch.h"
#include "ugen/engine/UgEngineImpl.h"
#include "ugen/filters/FilterControl.h"

#include <cmath>

std::unique_ptr<Module> UGGenFilter::create()
{
    return std::make_unique<UGGenFilter>();
}

void UGGenFilter::modeChanged() noexcept
{
    // Mode 2 matches neither branch and keeps the kind of filter already installed.
    if (mode == 0 || mode == 1)
        notchInstalled = false;
    else if (mode == 3)
        notchInstalled = true;

    // The history cannot carry over between kinds: z2 holds the last output for the first-order
    // filter, but the input before last for the notch.
    reset();
}

void UGGenFilter::reset()
{
    a0 = a1 = a2 = z1 = z2 = 0.0f;
    // Angular frequencies are limited to 0 and above, so this lies far from all of them and the
    // next first-order update computes instead of keeping the zeros.
    lastOmega = -1000.0f;
}

namespace
{
/** The first-order coefficients for f Hz, unless the angular frequency barely moved since lastOmega. */
inline void firstOrderFor(float f, float sr, int mode, UGGenFilter::Coefficients& k,
                          float& lastOmega) noexcept
{
    // Limited to 0 up to half the sample rate, in radians per second. At the upper end a2 is (2 -
    // pi) / (2 + pi), about -0.22.
    const float w = f <= 0.0f ? 0.0f : (f < sr * 0.5f ? f * 6.2831855f : sr * 0.5f * 6.2831855f);

    if (!filtercontrol::moved(w, lastOmega))
        return;

    lastOmega = w;
    const float t = 2.0f * sr;
    const float n = 1.0f / (w + t);
    // a2 weighs the previous output. At 48000 Hz and f = 1000, w is about 6283 and t is 96000, so
    // a2 is 0.877 and the low-pass has a0 = a1 = 0.0614; a steady input then passes at gain 0.1229
    // / (1 - 0.877), about 1.
    k.a2 = n * (t - w);

    if (mode == 0)
    {
        k.a0 = k.a1 = w * n;
    }
    else
    {
        k.a0 = t * n;
        k.a1 = -t * n;
    }
}

/** The notch's coefficients for f Hz and depth a. */
inline void notchFor(float f, float a, float sr, UGGenFilter::Coefficients& k) noexcept
{
    float u, r2;

    // The depth is the radius of the two zeros: 0 leaves the input as it is, 1 puts them on the
    // unit circle for a full null, and values outside are held to that range.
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
    // Scales the sizes of the three weights to a sum of 1, so the filter does not raise the
    // input's peak beyond the tiny offsets. With a = 1 and f = sr / 6, c is 0.5 and the weights
    // are 1/3, -1/3 and 1/3.
    const float n = 1.0f / (std::abs(c * u) + 1.0f + r2);
    k.a0 = n;
    k.a1 = c * u * n;
    k.a2 = r2 * n;
}
} // namespace

void UGGenFilter::updateFirstOrder(float f) noexcept
{
    // Seeded with the present values, because firstOrderFor() leaves k untouched when the
    // frequency barely moved.
    Coefficients k{a0, a1, a2};
    firstOrderFor(f, engine->getSampleRate(), mode, k, lastOmega);
    a0 = k.a0;
    a1 = k.a1;
    a2 = k.a2;
}

void UGGenFilter::updateNotch(float f, float a) noexcept
{
    Coefficients k{a0, a1, a2};
    notchFor(f, a, engine->getSampleRate(), k);
    a0 = k.a0;
    a1 = k.a1;
    a2 = k.a2;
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
    // The small offsets keep a decaying state from sinking into denormal numbers, which many
    // processors handle slowly.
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

    if constexpr (Notch)
    {
        // Two zeros and no poles: each output hangs on inputs alone. The inputs with their offset go
        // first into a local run behind the two held ones; the sums then run over whole groups.
        float u[2 + OutputPortTable::bufferSize];
        // The array has room for bufferSize inputs behind these two, so n must not exceed that.
        u[0] = s2;
        u[1] = s1;
        ugen::withStride(stride,
                         [&](auto st)
                         {
                             for (int i = 0; i < n; ++i)
                                 u[i + 2] = x[i * st] + 1.0e-8f;
                         });
        ugen::writeInGroups(y, n, [&](int i) { return b0 * u[i + 2] + b1 * u[i + 1] + b2 * u[i] + 1.0e-8f; });
        z1 = u[n + 1];
        z2 = u[n];
        in0 = x + n * stride;
        out = y + n;
        return;
    }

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

template <bool Notch>
void UGGenFilter::renderAudioRate(int n) noexcept
{
    // The per-sample control path with the controls, the coefficients, the state and the cursors in
    // locals: the same steps as update() and sample() for each sample.
    const UgEngine::Impl& e = *engine;
    const float sr = e.getSampleRate();
    const int m = mode;
    const float slewBy = slewRate, depthBy = depthRate;
    Coefficients k{a0, a1, a2};
    float s1 = z1, s2 = z2, cut = cutoff, d = depth, omega = lastOmega;
    const float *x = in0, *c = in1, *q = in2;
    const int sx = stride0, sc = stride1, sq = stride2;
    float* y = out;

    for (int i = 0; i < n; ++i)
    {
        if constexpr (Notch)
        {
            // The depth closes a fixed share of its gap per sample: at a rate of 0.0085, a jump
            // from 0 to 1 gives 0.0085, then about 0.0169.
            d = d + (q[i * sq] - d) * depthBy + 1.0e-8f;
            cut = filtercontrol::slew(cut, c[i * sc], slewBy);
            notchFor(e.pitchToFrequency(cut), d, sr, k);
        }
        else
        {
            cut = filtercontrol::slew(cut, c[i * sc], slewBy);
            firstOrderFor(e.pitchToFrequency(cut), sr, m, k, omega);
        }

        const float input = x[i * sx] + 1.0e-8f;
        const float output = k.a0 * input + k.a1 * s1 + k.a2 * s2 + 1.0e-8f;
        s2 = Notch ? s1 : output;
        s1 = input;
        y[i] = output;
    }

    a0 = k.a0;
    a1 = k.a1;
    a2 = k.a2;
    z1 = s1;
    z2 = s2;
    cutoff = cut;
    depth = d;
    lastOmega = omega;
    in0 = x + n * sx;
    in1 = c + n * sc;

    // The first-order loop does not read the depth input, so its cursor stays where it was.
    if (Notch)
        in2 = q + n * sq;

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
        if (notchInstalled)
            renderAudioRate<true>(n);
        else
            renderAudioRate<false>(n);
    }
    else if (constant)
    {
        // Constant controls are taken over at once, without slewing, so one update serves the
        // whole chunk.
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
        // The samples between two control reads render as one run.
        renderRunsAtControlRate(
            n,
            [this]
            {
                cutoff = *in1;
                depth = *in2;
                update();
            },
            [this](int length)
            {
                if (notchInstalled)
                    renderSteady<true>(length);
                else
                    renderSteady<false>(length);
            });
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
        // The coefficients now hold until prepare() selects a path again.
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

        // The held controls follow the inputs on each sample, although the coefficients change
        // only when a control read is due.
        cutoff = *in1;
        depth = *in2;
        in1 += stride1;
        in2 += stride2;
        break;
    }

    sample();
}
