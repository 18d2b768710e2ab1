/*
 * Generates a sine, sawtooth, pulse or triangle at a given pitch, optionally hard-synced, and
 * smooths the jumps and corners with table corrections. prepare() picks a template variant for the
 * waveform and sync case; render() runs it over a chunk and renderOne() over one sample. Both
 * bring the increment up to date, step the waveform and write the result. For the shapes with
 * edges, corrections and plain values are summed in a sliding buffer from which the output is
 * read; the sine goes straight out. A change of waveform or sample rate sets restartPending, and
 * the next render call runs restart() first.
 */
#include "ugen/oscillators/UGSuperOsc.h"

#include "ugen/engine/UgEngineImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int groupLength = 24;
// The tables put the ideal edge at entry 256 = 4 x 64, so the plain waveform has to be added 4
// taps ahead for its jump to meet the correction. The output is late by the same 4 samples.
constexpr int delayTap = 4;

/** Adds a band-limited step of amplitude a at table phase x into the taps from c on. */
inline void addStepInto(float* c, const BandLimitedTables& tables, float a, float x) noexcept
{
    // x counts 1/64 samples since the edge. The clamps keep the last index at or below 63 + 71 x
    // 64 = 4607, the final entry, even when rounding takes x to 64 or slightly below 0.
    int j = static_cast<int>(x);
    float f = x - static_cast<float>(j);
    j = std::clamp(j, 0, BandLimitedTables::phases - 1);
    f = std::clamp(f, 0.0f, 1.0f);

    for (int k = 0, index = j; k < BandLimitedTables::taps; ++k, index += BandLimitedTables::phases)
        c[k] += a * (tables.step[index].value + f * tables.step[index].slope);
}

/** Adds a band-limited ramp of slope a at table phase x into the taps from c on. */
inline void addRampInto(float* c, const BandLimitedTables& tables, float a, float x) noexcept
{
    int j = static_cast<int>(x);
    float f = x - static_cast<float>(j);
    j = std::clamp(j, 0, BandLimitedTables::phases - 1);
    f = std::clamp(f, 0.0f, 1.0f);

    for (int k = 0, index = j; k < BandLimitedTables::taps; ++k, index += BandLimitedTables::phases)
        c[k] += a * (tables.ramp[index] + f * (tables.ramp[index + 1] - tables.ramp[index]));
}

constexpr float tablePhases = static_cast<float>(BandLimitedTables::phases);
} // namespace

UGSuperOsc::UGSuperOsc() : tables(BandLimitedTables::get())
{
    numInputs = 3;
    numOutputs = 2;
    wantsSampleRate = true;
}

std::unique_ptr<Module> UGSuperOsc::create()
{
    return std::make_unique<UGSuperOsc>();
}

void UGSuperOsc::declarePorts()
{
    inputs.bind(0, &pitch);
    inputs.bind(1, &sync);
    inputs.bind(2, &width);
    outputs.bind(0, &out);
    outputs.bind(1, &syncOutput);
}

void UGSuperOsc::setSampleRate(float hz)
{
    sampleRate = hz;
    lastPitch = -9999.999f;
    increment = 1.0e-6f;
    restartPending = true;
}

void UGSuperOsc::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::waveform)
    {
        waveform = event.getInt();
        restartPending = true;
    }
}

float UGSuperOsc::foldWidth(float w, float inc) noexcept
{
    const float low = inc;
    const float high = 1.0f - inc;

    if (w >= low && w <= high)
        return w;

    const float range = 1.0f - 2.0f * inc;

    // At inc = 0.5 the range is empty, and a NaN or infinite width cannot be folded; both give a
    // square.
    if (!(range > 0.0f) || !std::isfinite(w))
        return 0.5f;

    // Mirrors w at the two limits until it falls between them. With inc = 0.1 the limits are 0.1
    // and 0.9: w = 0.95 gives d = 0.85, c = 1 and r = 0.05, an odd count, so 0.9 - 0.05 = 0.85; w
    // = 1.8 gives c = 2 and r = 0.1, an even count, so 0.1 + 0.1 = 0.2.
    const float d = w - inc;
    const float c = std::trunc(d / range);
    float r = d - range * c;

    if (r < 0.0f)
        r += range;

    const float reflections = w > high ? c : std::abs(c) + 1.0f;
    return std::fmod(reflections, 2.0f) == 0.0f ? low + r : high - r;
}

void UGSuperOsc::updateIncrement(float p) noexcept
{
    if (std::abs(p - lastPitch) <= 0.00004f)
        return;

    // After a NaN pitch lastPitch is NaN too, so the comparison above is false and the next call
    // converts again.
    lastPitch = p;
    increment = std::clamp(engine->pitchToFrequency(p) / sampleRate, 0.00001f, 0.5f);

    // A NaN pitch would poison the phase for good: hold the slowest rate instead.
    if (!(increment >= 0.00001f))
        increment = 0.00001f;
}

//==============================================================================
void UGSuperOsc::addStepAtPhase(float a, float x) noexcept
{
    addStepInto(correction + writeIndex, tables, a, x);
}

void UGSuperOsc::addRampAtPhase(float a, float x) noexcept
{
    addRampInto(correction + writeIndex, tables, a, x);
}

void UGSuperOsc::emit(float value, float syncOut) noexcept
{
    if (writesDirectly())
    {
        *out++ = value;
    }
    else
    {
        // Corrections for this sample must already be in the buffer, since its tap is read now.
        // The shapes run from -0.5 to 0.5, hence the doubling.
        correction[writeIndex + delayTap] += value;
        *out++ = 2.0f * correction[writeIndex];

        if (++writeIndex == 256)
        {
            // Taps added at index 255 reach 255 + 71 = 326, so the 72 entries from 256 on hold all
            // that is still to be played. They move to the front, and the rest must be zeroed
            // because later corrections are added to it.
            std::memmove(correction, correction + 256, sizeof(float) * BandLimitedTables::taps);
            std::memset(correction + BandLimitedTables::taps, 0,
                        sizeof(float) * (correctionLength - BandLimitedTables::taps));
            writeIndex = 0;
        }
    }

    *syncOutput++ = syncOut;
}

void UGSuperOsc::restart(RestartIn where) noexcept
{
    updateIncrement(*pitch);
    const float inc = increment;
    const bool atLimit = inc <= 0.00001f || inc >= 0.5f;

    switch (waveform)
    {
    case sawtooth:
    {
        // The phase starts one increment early because freeRun() advances before it evaluates this
        // shape: the first sample lands on 0.5, where the sawtooth is 0. What needs correcting is
        // the corner from silence into a slope of -inc per sample.
        phase = 0.5f - inc;
        // The fraction of a sample in (0.5 - inc) / inc, scaled to table phases: inc = 0.04 gives
        // 11.5 samples and x = 32.
        const float x = atLimit ? 0.0f : std::fmod(64.0f * (0.5f - inc) / inc, 64.0f);
        addRampAtPhase(-inc, x);
        break;
    }

    case pulse:
        phase = -inc;
        edgePosition = where == RestartIn::block ? readWidth() : 0.5f;
        addStepAtPhase(0.5f, 0.0f);
        level = 0.5f;
        edgeState = false;
        break;

    case triangle:
        // The first sample lands on 0.25, where the triangle crosses 0 rising by 2 x inc per
        // sample.
        phase = 0.25f - inc;
        addRampAtPhase(2.0f * inc, 0.0f);
        edgePosition = 0.5f;
        edgeState = false;
        break;

    default:
        phase = 0.0f;
        break;
    }

    restartPending = false;
}

//==============================================================================
namespace
{
/**
    A waveform's running state for one sample or a whole chunk, held in a local: in the members it was
    loaded and stored every sample, since any store to the outputs or the correction buffer could alias
    it. Each step adds its corrections into the taps from c on.
*/
struct WaveState
{
    const BandLimitedTables& tables;
    float inc;
    float phase;
    // Set while the cycle is past its falling edge or apex; it keeps that edge from being
    // corrected again before a wrap or sync clears it.
    bool edgeState;
    float edgePosition;
    float level;
    const float* width;
    float* c = nullptr;

    // The distance is the time since the edge in samples, so 0.6 becomes table phase 38.4.
    void step(float a, float distance) noexcept { addStepInto(c, tables, a, tablePhases * distance); }
    void ramp(float a, float distance) noexcept { addRampInto(c, tables, a, tablePhases * distance); }
    float readWidth() const noexcept { return UGSuperOsc::foldWidth(*width, inc); }

    /** One free-running sample; syncOut gets the time since a wrap, or 0. */
    template <int W>
    float freeRun(float& syncOut) noexcept;
    /** One sample that restarts at the master's sub-sample position s. */
    template <int W>
    float synced(float s) noexcept;
};

template <int W>
inline float WaveState::freeRun(float& syncOut) noexcept
{
    syncOut = 0.0f;

    if constexpr (W == UGSuperOsc::sine)
    {
        const float value = UGSuperOsc::sineOf(phase);
        phase += inc;

        if (phase >= 1.0f)
        {
            phase -= 1.0f;
            // After a wrap, phase / inc is the part of a sample that has passed since. The offset
            // lifts it to the threshold that a synced oscillator tests, so a wrap exactly on a
            // sample is not taken for none.
            syncOut = phase / inc + UGSuperOsc::syncOffset;
        }

        return value;
    }
    else if constexpr (W == UGSuperOsc::sawtooth)
    {
        phase += inc;

        if (phase >= 1.0f)
        {
            phase -= 1.0f;
            syncOut = phase / inc + UGSuperOsc::syncOffset;
            // The value 0.5 - phase jumps from -0.5 to 0.5 here. With inc = 0.1 and an old phase
            // of 0.96 the new phase is 0.06, so the wrap was 0.6 samples ago.
            step(1.0f, phase / inc);
        }

        return 0.5f - phase;
    }
    else if constexpr (W == UGSuperOsc::pulse)
    {
        const float next = phase + inc;

        // The old cycle's falling edge is settled before the wrap: when one sample contains both,
        // handling the wrap last leaves the level high for the new cycle.
        if (!edgeState && edgePosition <= next)
        {
            step(-1.0f, (next - edgePosition) / inc);
            edgePosition = readWidth();
            level = -0.5f;
            edgeState = true;
        }

        if (next >= 1.0f)
        {
            phase = next - 1.0f;
            syncOut = phase / inc + UGSuperOsc::syncOffset;
            step(1.0f, phase / inc);
            edgePosition = readWidth();
            level = 0.5f;
            edgeState = false;

            if (phase >= edgePosition)
            {
                step(-1.0f, (phase - edgePosition) / inc);
                edgePosition = readWidth();
                level = -0.5f;
                edgeState = true;
            }
        }
        else
        {
            phase = next;
        }

        return level;
    }
    else
    {
        const float apex = 0.5f;
        const float next = phase + inc;
        float value;

        if (!edgeState && apex <= next)
        {
            // The slope turns from 2 x inc to -2 x inc per sample.
            ramp(-4.0f * inc, (next - apex) / inc);
            edgeState = true;
        }

        value = edgeState ? 0.5f - (next - apex) / (1.0f - apex) : next / apex - 0.5f;

        if (next >= 1.0f)
        {
            phase = next - 1.0f;
            syncOut = phase / inc + UGSuperOsc::syncOffset;
            ramp(4.0f * inc, phase / inc);
            value = phase / apex - 0.5f;
            edgeState = false;
        }
        else
        {
            phase = next;
        }

        return value;
    }
}

template <int W>
inline float WaveState::synced(float s) noexcept
{
    // q is the phase run since the sync moment and u the phase the old cycle had reached at it.
    // With inc = 0.1, phase = 0.5 and s 0.3 above the offset, q = 0.03 and u = 0.57.
    const float q = inc * (s - UGSuperOsc::syncOffset);
    float u = phase + inc - q;

    if constexpr (W == UGSuperOsc::sine)
    {
        phase = q;
        return UGSuperOsc::sineOf(phase);
    }
    else if constexpr (W == UGSuperOsc::sawtooth)
    {
        // The old cycle may wrap on its own before the sync moment; that edge is older than the
        // sync by u / inc samples, hence q + u.
        if (u >= 1.0f)
        {
            u -= 1.0f;
            step(1.0f, (q + u) / inc);
        }

        // Back to the top of the ramp at the sync moment.
        step(u, q / inc);
        phase = q;
        return 0.5f - phase;
    }
    else if constexpr (W == UGSuperOsc::pulse)
    {
        if (!edgeState && u >= edgePosition)
        {
            step(-1.0f, (q + u - edgePosition) / inc);
            edgePosition = readWidth();
            level = -0.5f;
            edgeState = true;
        }

        if (u >= 1.0f)
        {
            u -= 1.0f;
            step(1.0f, (q + u) / inc);
            edgePosition = readWidth();
            level = 0.5f;
            edgeState = false;

            if (u >= edgePosition)
            {
                step(-1.0f, (q + u - edgePosition) / inc);
                edgePosition = readWidth();
                level = -0.5f;
                edgeState = true;
            }
        }

        // A pulse that is already high restarts without a jump.
        if (level < 0.0f)
            step(1.0f, q / inc);

        edgePosition = readWidth();
        level = 0.5f;
        edgeState = false;

        if (q >= edgePosition)
        {
            step(-1.0f, (q - edgePosition) / inc);
            edgePosition = readWidth();
            level = -0.5f;
            edgeState = true;
        }

        phase = q;
        return level;
    }
    else
    {
        const float apex = 0.5f;

        if (!edgeState && u >= apex)
        {
            ramp(-4.0f * inc, (q + u - apex) / inc);
            edgeState = true;
        }

        if (u >= 1.0f)
        {
            u -= 1.0f;
            ramp(4.0f * inc, (q + u) / inc);
            edgeState = false;

            if (u >= apex)
            {
                ramp(-4.0f * inc, (q + u - apex) / inc);
                edgeState = true;
            }
        }

        const float v = edgeState ? 0.5f - (u - apex) / (1.0f - apex) : u / apex - 0.5f;
        // The old cycle stood at v and the new one starts at -0.5: u = 0.25 on the rising side
        // gives v = 0 and a step of -0.5.
        step(-0.5f - v, q / inc);

        // A rising triangle keeps its slope through the restart; a falling one turns by 4 x inc.
        if (edgeState)
            ramp(4.0f * inc, q / inc);

        edgeState = false;

        if (q >= apex)
        {
            ramp(-4.0f * inc, (q - apex) / inc);
            edgeState = true;
        }

        phase = q;
        return edgeState ? 0.5f - (phase - apex) / (1.0f - apex) : phase / apex - 0.5f;
    }
}
} // namespace

bool UGSuperOsc::writesDirectly() const noexcept
{
    // Any number other than the three shapes with edges plays as a sine, uncorrected and without
    // the 4-sample delay.
    return waveform != sawtooth && waveform != pulse && waveform != triangle;
}

template <int W, bool Sync>
void UGSuperOsc::tick() noexcept
{
    WaveState v{tables, increment, phase, edgeState, edgePosition, level, width, correction + writeIndex};
    float syncOut = 0.0f;
    float value;

    if (Sync && *sync >= syncOffset)
    {
        // A synced sample hands the master's value on, so an oscillator chained after this one can
        // restart at the same moment.
        syncOut = *sync;
        value = v.synced<W>(*sync);
    }
    else
    {
        value = v.freeRun<W>(syncOut);
    }

    phase = v.phase;
    edgeState = v.edgeState;
    edgePosition = v.edgePosition;
    level = v.level;
    sync += syncStride;
    width += widthStride;
    emit(value, syncOut);
}

void UGSuperOsc::renderFreeSine(int n) noexcept
{
    // Only the phase is a recurrence: it runs first, leaving each sample's phase in the output, and
    // the polynomial then runs over whole groups of samples, which the compiler turns into vector code.
    const float inc = increment;
    float p = phase;
    float* y = out;
    float* s = syncOutput;

    for (int i = 0; i < n; ++i)
    {
        y[i] = p;
        p += inc;
        float syncOut = 0.0f;

        if (p >= 1.0f)
        {
            p -= 1.0f;
            syncOut = p / inc + syncOffset;
        }

        s[i] = syncOut;
    }

    constexpr int group = 16;
    int i = 0;

    for (; i + group <= n; i += group)
        for (int k = 0; k < group; ++k)
            y[i + k] = sineOf(y[i + k]);

    for (; i < n; ++i)
        y[i] = sineOf(y[i]);

    phase = p;
    out = y + n;
    syncOutput = s + n;
    // Neither input is used here, but their cursors must stay in step with the output.
    sync += n * syncStride;
    width += n * widthStride;
}

template <int W, bool Sync>
void UGSuperOsc::renderRun(int n) noexcept
{
    // The steps of tick() and emit() with the waveform's state, the correction buffer's write index and
    // the cursors in locals for the whole run.
    WaveState v{tables, increment, phase, edgeState, edgePosition, level, width};
    int w = writeIndex;
    float* c = correction;
    const float* sy = sync;
    const int sStride = Sync ? syncStride : 0, wStride = widthStride;
    float* y = out;
    float* so = syncOutput;

    for (int i = 0; i < n; ++i, v.width += wStride, sy += sStride)
    {
        v.c = c + w;
        float s = 0.0f;
        float value;

        if (Sync && *sy >= syncOffset)
        {
            s = *sy;
            value = v.synced<W>(s);
        }
        else
        {
            value = v.freeRun<W>(s);
        }

        if constexpr (W == sine)
        {
            y[i] = value;
        }
        else
        {
            c[w + delayTap] += value;
            y[i] = 2.0f * c[w];

            if (++w == 256)
            {
                std::memmove(c, c + 256, sizeof(float) * BandLimitedTables::taps);
                std::memset(c + BandLimitedTables::taps, 0,
                            sizeof(float) * (correctionLength - BandLimitedTables::taps));
                w = 0;
            }
        }

        so[i] = s;
    }

    phase = v.phase;
    edgeState = v.edgeState;
    edgePosition = v.edgePosition;
    level = v.level;
    writeIndex = w;
    width = v.width;
    out = y + n;
    syncOutput = so + n;
    sync += n * syncStride;
}

template <int Wave, bool Sync>
void UGSuperOsc::renderBlock(int n) noexcept
{
    if (restartPending)
        restart(RestartIn::block);

    // A pitch without audio rate is read once per group of samples.
    const int group = pitchAudioRate ? 1 : (pitchConstant ? n : groupLength);

    for (int start = 0; start < n;)
    {
        // A varying pitch that is not audio rate is read at the start of each group: n = 64 runs
        // as 24, 24 and 16.
        const int length = std::min(group, n - start);
        updateIncrement(*pitch);
        pitch += pitchAudioRate ? pitchStride : length * pitchStride;

        if constexpr (Wave == sine && !Sync)
        {
            renderFreeSine(length);
        }
        else if (writesDirectly() == (Wave == sine))
        {
            // The run writes as emit() would for this waveform.
            renderRun<Wave, Sync>(length);
        }
        else
        {
            // The waveform and the variant picked by prepare() disagree on whether the correction
            // buffer is used, so each sample goes through emit(), which asks the current waveform.
            for (int i = 0; i < length; ++i)
                tick<Wave, Sync>();
        }

        start += length;
    }
}

bool UGSuperOsc::prepare()
{
    pitchStride = inputs[0].constant ? 0 : 1;
    syncStride = inputs[1].constant ? 0 : 1;
    widthStride = inputs[2].constant ? 0 : 1;
    pitchConstant = inputs[0].constant;
    pitchAudioRate = inputs[0].audioRate;
    outputs.markAudioRate(0);

    const bool syncVarying = !inputs[1].constant;

    switch (waveform)
    {
    case sawtooth:
        blockVariant = syncVarying ? &UGSuperOsc::renderBlock<sawtooth, true>
                                   : &UGSuperOsc::renderBlock<sawtooth, false>;
        perSampleVariant =
            syncVarying ? &UGSuperOsc::tick<sawtooth, true> : &UGSuperOsc::tick<sawtooth, false>;
        break;

    case pulse:
        blockVariant =
            syncVarying ? &UGSuperOsc::renderBlock<pulse, true> : &UGSuperOsc::renderBlock<pulse, false>;
        perSampleVariant = syncVarying ? &UGSuperOsc::tick<pulse, true> : &UGSuperOsc::tick<pulse, false>;
        break;

    case triangle:
        blockVariant = syncVarying ? &UGSuperOsc::renderBlock<triangle, true>
                                   : &UGSuperOsc::renderBlock<triangle, false>;
        perSampleVariant =
            syncVarying ? &UGSuperOsc::tick<triangle, true> : &UGSuperOsc::tick<triangle, false>;
        break;

    default:
        blockVariant =
            syncVarying ? &UGSuperOsc::renderBlock<sine, true> : &UGSuperOsc::renderBlock<sine, false>;
        perSampleVariant = syncVarying ? &UGSuperOsc::tick<sine, true> : &UGSuperOsc::tick<sine, false>;
        break;
    }

    return true;
}

void UGSuperOsc::render(int n)
{
    (this->*blockVariant)(n);
}

void UGSuperOsc::renderOne()
{
    // A pulse restarted here begins with an edge position of 0.5 rather than one read from the
    // width input.
    if (restartPending)
        restart(RestartIn::perSample);

    updateIncrement(*pitch);
    pitch += pitchStride;
    (this->*perSampleVariant)();
}
