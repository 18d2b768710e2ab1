/*
 * Filters a signal through two two-pole sections in series. The cutoff pitch becomes a frequency,
 * then a fraction of half the sample rate, which together with the resonance selects coefficients
 * from the shared tables. render() chooses a loop by how fast the controls change, while
 * renderOne() follows the path that prepare() picked for feedback loops. All paths share the same
 * section state and the last tuned controls, so each must write back what it changes.
 */
#include "ugen/filters/UGDLFilter.h"

#include "ugen/engine/UgEngineImpl.h"
#include "ugen/filters/FilterControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

UGDLFilter::UGDLFilter()
{
    wantsBeginBlock = true;
    // Builds the shared tables during construction, so that rendering finds them ready.
    FourPoleTables::get();
}

std::unique_ptr<Module> UGDLFilter::create()
{
    return std::make_unique<UGDLFilter>();
}

// Selects which output of the first section feeds the second, and which output of the second is
// heard. Any other mode number leaves both taps as they are.
void UGDLFilter::modeChanged() noexcept
{
    if (mode == 0)
    {
        tap1 = &low1;
        outTap = &low2;
    }
    else if (mode == 1)
    {
        tap1 = &high1;
        outTap = &high2;
    }
    else if (mode == 2)
    {
        tap1 = &band1;
        outTap = &band2;
    }
}

void UGDLFilter::reset()
{
    prevIn1 = prevIn2 = 0.0f;
    low1 = band1 = high1 = 0.0f;
    low2 = band2 = high2 = 0.0f;
}

bool UGDLFilter::beginBlock()
{
    if (rendered)
    {
        auto scrub = [](float& x)
        {
            // Written as a negated comparison so that NaN, which fails every comparison, is caught
            // along with the infinities.
            if (!(std::abs(x) <= std::numeric_limits<float>::max()))
                x = 0.0f;
        };

        // The two high values are left out because each sample computes them afresh before they
        // are read. A bad value in the others would feed back into every later sample.
        for (float* x : {&prevIn1, &prevIn2, &low1, &band1, &low2, &band2})
            scrub(*x);

        rendered = false;
    }

    return true;
}

namespace
{
/** The part of a table read that hangs on the resonance alone: its row, the weight between that row
    and the next, and the gain. */
struct ResonanceRows
{
    int row;
    float weight;
    float gain;
};

inline ResonanceRows rowsFor(float q, int m) noexcept
{
    // A resonance of 0.98 gives row 9 with a weight of about 0.8 for row 10. The gain falls as
    // resonance rises: at 0.5 it is 0.24 / 3 = 0.08 in mode 0 and 0.24 / 2 = 0.12 in the others.
    const int i = static_cast<int>(10.0f * q);
    return {i, 10.0f * q - static_cast<float>(i), 0.24f / (q * (m == 0 ? 4.0f : 2.0f) + 1.0f)};
}

inline UGDLFilter::Coefficients lookUpAt(const FourPoleTables& t, float d, const ResonanceRows& r) noexcept
{
    const int i = r.row;
    const float w = r.weight;
    // A frequency of 0.37 reads columns 3 and 4 with u at about 0.7. At exactly 1, column 10 is
    // read with u = 0, and the zero column beyond it adds nothing.
    const int j = static_cast<int>(10.0f * d);
    const float u = 10.0f * d - static_cast<float>(j);

    auto bilinear = [&](const FourPoleTables::Table& table)
    {
        return table[i][j] * (1.0f - u) * (1.0f - w) + table[i][j + 1] * u * (1.0f - w) +
               table[i + 1][j] * (1.0f - u) * w + table[i + 1][j + 1] * u * w;
    };

    return {r.gain, bilinear(t.g1), bilinear(t.k1), bilinear(t.g2), bilinear(t.k2)};
}
} // namespace

UGDLFilter::Coefficients UGDLFilter::lookUp(float d, float q, int m) noexcept
{
    return lookUpAt(FourPoleTables::get(), d, rowsFor(q, m));
}

namespace
{
/** A filter's coefficients and the normalised controls they were last computed for. */
struct Tuning
{
    UGDLFilter::Coefficients c;
    float lastNormFreq, lastResonance;
};

inline float normalisedFrequency(float f, float sr) noexcept
{
    // Half the sample rate maps to 1, so 11025 Hz at 44100 Hz gives 0.5. The limits keep the table
    // column in range, and a NaN frequency fails the test below and becomes 0.
    const float d = sr > 0.0f ? 2.0f * f / sr : 0.0f;
    return d > 0.0f ? std::min(d, 1.0f) : 0.0f;
}

inline float limitedResonance(float q) noexcept
{
    // The upper limit keeps both the row and the one after it inside the table; NaN falls to the
    // lower limit.
    return q > 0.00001f ? std::min(q, 0.98f) : 0.00001f;
}

/** New coefficients for f Hz and resonance q, unless neither normalised control moved. */
inline void retune(Tuning& t, float f, float q, float sr, int mode) noexcept
{
    const float d = normalisedFrequency(f, sr);
    q = limitedResonance(q);

    // The comparison is with the controls of the last table read, not those of the last sample, so
    // a slow drift adds up until it triggers a new read. At 44100 Hz the tolerance of 0.00004 is
    // about 0.9 Hz.
    if (!filtercontrol::moved(d, t.lastNormFreq) && !filtercontrol::moved(q, t.lastResonance))
        return;

    t.lastNormFreq = d;
    t.lastResonance = q;
    t.c = UGDLFilter::lookUp(d, q, mode);
}
} // namespace

void UGDLFilter::update(float f, float q) noexcept
{
    // The members pass through a Tuning so that this path and the audio-rate loop share retune().
    Tuning t{{gain, g1, k1, g2, k2}, lastNormFreq, lastResonance};
    retune(t, f, q, engine->getSampleRate(), mode);
    gain = t.c.gain;
    g1 = t.c.g1;
    k1 = t.c.k1;
    g2 = t.c.g2;
    k2 = t.c.k2;
    lastNormFreq = t.lastNormFreq;
    lastResonance = t.lastResonance;
}

float UGDLFilter::kernel(float x) noexcept
{
    // The order matters: band uses the new high, and low uses the new band. A steady input x
    // settles at 2x in low1 and 4x in low2, because each section adds its previous input; in mode
    // 0 near zero resonance the gain of 0.24 brings that to 0.96x. The tiny constants keep a
    // decaying state out of the denormal range.
    high1 = x + prevIn1 - (low1 + k1 * band1) + 1.0e-8f;
    band1 = band1 + g1 * high1 + 1.0e-8f;
    low1 = low1 + g1 * band1;
    prevIn1 = x;

    const float v = *tap1;
    high2 = v + prevIn2 - (low2 + k2 * band2);
    band2 = band2 + g2 * high2;
    low2 = low2 + g2 * band2;
    prevIn2 = v;

    return *outTap * gain;
}

// Tap is 0 for low, 1 for high and 2 for band. Being a template argument, it costs no branch per
// sample. The coefficients must be up to date before the call.
template <int Tap>
void UGDLFilter::renderSteady(int n) noexcept
{
    // The sums of kernel() with the state and coefficients in locals: through the members every store
    // to the output could alias them, which forces a load and a store of each per sample.
    float l1 = low1, b1 = band1, h1 = high1, p1 = prevIn1;
    float l2 = low2, b2 = band2, h2 = high2, p2 = prevIn2;
    const float c1 = g1, d1 = k1, c2 = g2, d2 = k2, level = gain;
    const float* x = in0;
    const int stride = stride0;
    float* y = out;

    for (int i = 0; i < n; ++i, x += stride)
    {
        const float input = *x;
        h1 = input + p1 - (l1 + d1 * b1) + 1.0e-8f;
        b1 = b1 + c1 * h1 + 1.0e-8f;
        l1 = l1 + c1 * b1;
        p1 = input;

        const float v = Tap == 0 ? l1 : (Tap == 1 ? h1 : b1);
        h2 = v + p2 - (l2 + d2 * b2);
        b2 = b2 + c2 * h2;
        l2 = l2 + c2 * b2;
        p2 = v;

        y[i] = (Tap == 0 ? l2 : (Tap == 1 ? h2 : b2)) * level;
    }

    low1 = l1;
    band1 = b1;
    high1 = h1;
    prevIn1 = p1;
    low2 = l2;
    band2 = b2;
    high2 = h2;
    prevIn2 = p2;
    // Only the signal and output cursors move here; the control cursors belong to
    // renderRunsAtControlRate().
    in0 = x;
    out = y + n;
}

// Retunes at each sample if a control has moved. ConstantResonance must be true only when in2 is
// constant, since its first value is then used for the whole chunk.
template <int Tap, bool ConstantResonance>
void UGDLFilter::renderAudioRate(int n) noexcept
{
    // The per-sample control path with the controls, the coefficients, the state and the cursors in
    // locals: for each sample the same steps as update() and kernel().
    const UgEngine::Impl& e = *engine;
    const float sr = e.getSampleRate();
    const int m = mode;
    const float slewBy = slewRate;
    Tuning t{{gain, g1, k1, g2, k2}, lastNormFreq, lastResonance};
    float l1 = low1, b1 = band1, h1 = high1, p1 = prevIn1;
    float l2 = low2, b2 = band2, h2 = high2, p2 = prevIn2;
    float cut = cutoff;
    const float *x = in0, *c = in1, *r = in2;
    const int sx = stride0, sc = stride1, sr2 = stride2;
    float* y = out;

    // A constant resonance is limited and its table rows found once for the chunk; the test whether a
    // control moved, and the coefficients it gives, stay those of retune().
    const FourPoleTables& tables = FourPoleTables::get();
    const float steadyQ = limitedResonance(*r);
    const ResonanceRows steadyRows = rowsFor(steadyQ, m);

    for (int i = 0; i < n; ++i)
    {
        // At the default slew rate a pitch 0.5 away moves by 0.0085 per sample, and one 12 away by
        // 0.0085 of the distance, about 0.102.
        cut = filtercontrol::slew(cut, c[i * sc], slewBy);
        const float f = e.pitchToFrequency(cut);

        if constexpr (ConstantResonance)
        {
            const float d = normalisedFrequency(f, sr);

            // The resonance is still compared, because the last table read may date from a chunk
            // with another value.
            if (filtercontrol::moved(d, t.lastNormFreq) || filtercontrol::moved(steadyQ, t.lastResonance))
            {
                t.lastNormFreq = d;
                t.lastResonance = steadyQ;
                t.c = lookUpAt(tables, d, steadyRows);
            }
        }
        else
        {
            retune(t, f, r[i * sr2], sr, m);
        }

        const float input = x[i * sx];
        h1 = input + p1 - (l1 + t.c.k1 * b1) + 1.0e-8f;
        b1 = b1 + t.c.g1 * h1 + 1.0e-8f;
        l1 = l1 + t.c.g1 * b1;
        p1 = input;

        const float v = Tap == 0 ? l1 : (Tap == 1 ? h1 : b1);
        h2 = v + p2 - (l2 + t.c.k2 * b2);
        b2 = b2 + t.c.g2 * h2;
        l2 = l2 + t.c.g2 * b2;
        p2 = v;

        y[i] = (Tap == 0 ? l2 : (Tap == 1 ? h2 : b2)) * t.c.gain;
    }

    // The coefficients go back together with the controls they were computed for; otherwise the
    // next test for movement could keep the wrong ones.
    gain = t.c.gain;
    g1 = t.c.g1;
    k1 = t.c.k1;
    g2 = t.c.g2;
    k2 = t.c.k2;
    lastNormFreq = t.lastNormFreq;
    lastResonance = t.lastResonance;
    low1 = l1;
    band1 = b1;
    high1 = h1;
    prevIn1 = p1;
    low2 = l2;
    band2 = b2;
    high2 = h2;
    prevIn2 = p2;
    cutoff = cut;
    // A constant input has stride 0, so its cursor stays on its single value.
    in0 = x + n * sx;
    in1 = c + n * sc;
    in2 = r + n * sr2;
    out = y + n;
}

template <bool ConstantResonance>
void UGDLFilter::renderAudioRate(int n) noexcept
{
    // The tap is chosen once per chunk, outside the sample loop.
    switch (tapIndex())
    {
    case 1:
        renderAudioRate<1, ConstantResonance>(n);
        break;
    case 2:
        renderAudioRate<2, ConstantResonance>(n);
        break;
    default:
        renderAudioRate<0, ConstantResonance>(n);
        break;
    }
}

void UGDLFilter::renderSteady(int n) noexcept
{
    switch (tapIndex())
    {
    case 1:
        renderSteady<1>(n);
        break;
    case 2:
        renderSteady<2>(n);
        break;
    default:
        renderSteady<0>(n);
        break;
    }
}

bool UGDLFilter::prepare()
{
    // The signal must be silent for more than 256 samples before the output is marked silent.
    // Inside a feedback loop the choice below fixes how renderOne() treats the controls for this
    // chunk.
    if (prepareChunk(256))
    {
        if (inputs[0].constant)
            perSample = PerSample::zero;
        else if (inputs[1].audioRate || inputs[2].audioRate)
            perSample = PerSample::audioRate;
        else if (inputs[1].constant && inputs[2].constant)
            perSample = PerSample::constant;
        else
            perSample = PerSample::controlRate;
    }

    return true;
}

void UGDLFilter::render(int n)
{
    // Tells beginBlock() that the state may need checking.
    rendered = true;

    if (skipSilentChunk())
        return;

    if (inputs[1].audioRate || inputs[2].audioRate)
    {
        if (inputs[2].constant)
            renderAudioRate<true>(n);
        else
            renderAudioRate<false>(n);
    }
    else if (inputs[1].constant && inputs[2].constant)
    {
        // With both controls constant, one update serves the whole chunk. The cutoff is taken over
        // without slewing, and storing it gives a later slewed chunk its starting point.
        cutoff = *in1;
        update(engine->pitchToFrequency(*in1), *in2);
        renderSteady(n);
    }
    else
    {
        // The coefficients change only at control reads, so the samples between two reads can run
        // through the steady loop.
        renderRunsAtControlRate(
            n,
            [this]
            {
                update(engine->pitchToFrequency(*in1), *in2);
                cutoff = *in1;
            },
            [this](int length) { renderSteady(length); });
    }
}

void UGDLFilter::renderOne()
{
    switch (perSample)
    {
    case PerSample::zero:
        *out++ = 0.0f;
        return;

    case PerSample::audioRate:
        cutoff = filtercontrol::slew(cutoff, *in1, slewRate);
        update(engine->pitchToFrequency(cutoff), *in2);
        in1 += stride1;
        in2 += stride2;
        break;

    // Slews and tunes once, then switches to steady for the remaining samples. prepare() selects
    // this case again in the next chunk, so the cutoff advances by one slew step per chunk.
    case PerSample::constant:
        cutoff = filtercontrol::slew(cutoff, *in1, slewRate);
        update(engine->pitchToFrequency(cutoff), *in2);
        perSample = PerSample::steady;
        break;

    case PerSample::steady:
        break;

    case PerSample::controlRate:
        if (controlsDue())
        {
            cutoff = filtercontrol::slew(cutoff, *in1, slewRate);
            update(engine->pitchToFrequency(cutoff), *in2);
        }

        // The cursors move with every sample, so a control read finds the value that belongs to
        // the current one.
        in1 += stride1;
        in2 += stride2;
        break;
    }

    // Reached when the state is about to advance; the zero path returns earlier and leaves it
    // unchanged.
    rendered = true;
    sample();
}
