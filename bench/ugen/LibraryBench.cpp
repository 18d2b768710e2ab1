#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/arithmetic/UG4Add.h"
#include "ugen/arithmetic/UGBounds.h"
#include "ugen/arithmetic/UGCompare.h"
#include "ugen/arithmetic/UGCopy.h"
#include "ugen/arithmetic/UGSelectIn.h"
#include "ugen/arithmetic/UGStatic.h"
#include "ugen/arithmetic/UGWrap.h"
#include "ugen/delays/EchoModule.h"
#include "ugen/delays/UGDelay.h"
#include "ugen/engine/Module.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/envelopes/UGADSR.h"
#include "ugen/envelopes/UGInertiaV.h"
#include "ugen/envelopes/UGSampleAndHold.h"
#include "ugen/envelopes/UGSmoother.h"
#include "ugen/filters/FourPoleTables.h"
#include "ugen/filters/UGDLFilter.h"
#include "ugen/filters/UGGenFilter.h"
#include "ugen/mixing/UGFadeIn.h"
#include "ugen/mixing/UGFadeOut.h"
#include "ugen/mixing/UGLinearCrossfade.h"
#include "ugen/mixing/UGMixer.h"
#include "ugen/mixing/UGPan.h"
#include "ugen/mixing/UGWidenStereo.h"
#include "ugen/oscillators/BandLimitedTables.h"
#include "ugen/oscillators/UGLFO.h"
#include "ugen/oscillators/UGNoise.h"
#include "ugen/oscillators/UGPhasorHz.h"
#include "ugen/oscillators/UGPhasorTempo.h"
#include "ugen/oscillators/UGPhasorTuned.h"
#include "ugen/oscillators/UGSuperOsc.h"
#include "ugen/utility/UGBuffer.h"
#include "ugen/utility/UGChainState.h"
#include "ugen/utility/UGDbgDump.h"
#include "ugen/utility/UGLevelMeter.h"
#include "ugen/utility/UGState.h"

#include "support/HeapCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

// Cost per sample of each unit generator of the library at 44.1 kHz, rendered by the
// engine in chunks of 256. Signal inputs carry a block signal (a ramp); control inputs
// carry constants, as they usually do. "baseline" is the engine with the source alone.
// Each "engine share" row is the engine's own work for one more module wired with that many
// inputs; what a unit costs beyond its twin is the work of the unit itself.

namespace
{

/** A block signal: a slow ramp between -1 and 1. */
class Ramp : public Module
{
public:
    Ramp() { numOutputs = 1; }

    void declarePorts() override { outputs.bind(0, &out); }
    bool prepare() override { return true; }
    void render(int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            *out++ = value;
            value = value > 1.0f ? -1.0f : value + 0.001f;
        }
    }
    void handleEvent(const UgEvent&) override {}

private:
    float* out = nullptr;
    float value = 0.0f;
};

/** One constant, written once per chunk. */
class Constant : public Module
{
public:
    Constant() { numOutputs = 1; }

    void declarePorts() override { outputs.bind(0, &out); }
    bool prepare() override
    {
        outputs.markConstant(0);
        return true;
    }
    void render(int) override { *out++ = value; }
    void handleEvent(const UgEvent& e) override { value = e.getFloat(); }

private:
    float* out = nullptr;
    float value = 0.0f;
};

/** What output k of the pre-filled source holds at sample i; the reference loops read the same. */
namespace pattern
{
enum Output
{
    ramp,        ///< the ramp of Ramp, block rate
    fallingRamp, ///< i * -0.002, block rate
    alternating, ///< 0, 0.15, ... 0.9 repeating: a selector's control
    syncPulses,  ///< a master oscillator's sync output at 700 Hz, audio rate
    audioCutoff, ///< a cutoff pitch rising by 0.0004 a sample (330 to 490 Hz), audio rate
    blockCutoff, ///< the same at block rate
    steady01,    ///< constants 0.1, 0.3, 0.5 and 0.7
    steady03,
    steady05,
    steady07,
    count
};

inline bool isAudioRate(int output)
{
    return output == syncPulses || output == audioCutoff;
}

inline bool isConstant(int output)
{
    return output >= steady01;
}

inline std::vector<float> samples(int output)
{
    std::vector<float> y(256);
    float value = 0.0f, phase = 0.0f;
    const float inc = 700.0f / 44100.0f;

    for (std::size_t i = 0; i < y.size(); ++i)
    {
        const float x = static_cast<float>(i);

        switch (output)
        {
        case fallingRamp:
            y[i] = x * -0.002f;
            break;
        case alternating:
            y[i] = static_cast<float>(i % 7) * 0.15f;
            break;
        case syncPulses:
            phase += inc;

            if (phase >= 1.0f)
            {
                phase -= 1.0f;
                y[i] = phase / inc + 1.0e-20f;
            }
            break;
        case audioCutoff:
        case blockCutoff:
            y[i] = 0.0004f * x;
            break;
        case steady01:
        case steady03:
        case steady05:
        case steady07:
            y[i] = 0.1f + 0.2f * static_cast<float>(output - steady01);
            break;
        default:
            y[i] = value;
            value = value > 1.0f ? -1.0f : value + 0.001f;
            break;
        }
    }

    return y;
}
} // namespace pattern

/**
    A source that costs nothing per chunk: each output's buffer is filled once with 256 samples of its
    pattern and then only handed on. One such module feeds every input of a unit, so that the unit's
    own cost shows beside "baseline (pre-filled)", the same module alone.
*/
class Prefilled : public Module
{
public:
    Prefilled() { numOutputs = pattern::count; }

    void declarePorts() override
    {
        for (int k = 0; k < pattern::count; ++k)
            outputs.bind(k, &out[k]);
    }
    bool prepare() override
    {
        for (int k = 0; k < pattern::count; ++k)
            if (pattern::isAudioRate(k))
                outputs.markAudioRate(k);
            else if (pattern::isConstant(k))
                outputs.markConstant(k);

        return true;
    }
    void render(int n) override
    {
        if (!filled)
        {
            for (int k = 0; k < pattern::count; ++k)
            {
                const auto y = pattern::samples(k);
                std::memcpy(getOutputBuffer(k), y.data(), sizeof(float) * y.size());
            }

            filled = true;
        }

        for (auto& o : out)
            o += n;
    }
    void handleEvent(const UgEvent&) override {}

private:
    float* out[pattern::count] = {};
    bool filled = false;
};

/**
    The engine's share of any module with N inputs (those of its row connected) and Outputs outputs: it
    reuses its preparation as the cheapest units do and renders nothing, its cursors moved on over what
    its buffers held. A unit fed as its twin is, less the twin, leaves what the unit itself costs.
*/
template <int N, int Outputs = 1>
class Idle : public Module
{
public:
    Idle()
    {
        numInputs = N;
        numOutputs = Outputs;
        reusesPreparation = true;
        // Without outputs nothing downstream asks for it: rendered anyway, as the meter and the dump are.
        alwaysRender = Outputs == 0;
    }

    void declarePorts() override
    {
        for (int k = 0; k < N; ++k)
            inputs.bind(k, &in[static_cast<std::size_t>(k)]);

        for (int k = 0; k < Outputs; ++k)
            outputs.bind(k, &out[static_cast<std::size_t>(k)]);
    }
    bool prepare() override { return true; }
    void render(int n) override
    {
        for (auto& o : out)
            o += n;
    }
    void handleEvent(const UgEvent&) override {}

private:
    std::array<const float*, N> in = {};
    std::array<float*, Outputs> out = {};
};

/**
    The twin of a unit without inputs whose outputs are constants, one value a chunk each: the engine
    reads such an output, in the host's copy too, other than a signal.
*/
template <int Outputs>
class IdleConstant : public Module
{
public:
    IdleConstant()
    {
        numOutputs = Outputs;
        reusesPreparation = true;
    }

    void declarePorts() override
    {
        for (int k = 0; k < Outputs; ++k)
            outputs.bind(k, &out[static_cast<std::size_t>(k)]);
    }
    bool prepare() override
    {
        for (int k = 0; k < Outputs; ++k)
            outputs.markConstant(k);

        return true;
    }
    void render(int) override
    {
        for (auto& o : out)
            ++o;
    }
    void handleEvent(const UgEvent&) override {}

private:
    std::array<float*, Outputs> out = {};
};

constexpr int rampType = 960, constantType = 961, prefilledType = 962, idleType = 970;
/** Twins with two outputs (the phasors, the oscillator, the chain state) and with none (the dump). */
constexpr int idleTwoOutputsType = 980, idleNoOutputType = 990;
/** Twins whose outputs are constants: idleConstantType + the number of outputs. */
constexpr int idleConstantType = 1000;
/** Half the dump writer's ring in chunks of 256. */
constexpr int dumpChunksBetweenDrains = DumpFileWriter::ringSamples / 2 / 256;
constexpr int unitId = 100, prefilledId = 9;

enum Source
{
    ramp,
    constant,
    prefilled ///< an output of the Prefilled source; the value is a pattern::Output
};

struct Input
{
    int input;
    Source source;
    float value;
};

struct Unit
{
    const char* name;
    int type;
    std::vector<Input> inputs;
    std::vector<UgEvent> events;
    int maxDelayMs = 0;
    /** Sent with the second chunk: a glide starts only from where the first chunk left the unit. */
    std::vector<UgEvent> later = {};
};

/** Inputs 0 to count - 1 fed by the pre-filled ramp and falling ramp in turn. */
std::vector<Input> alternatingRamps(int count)
{
    std::vector<Input> inputs;

    for (int i = 0; i < count; ++i)
        inputs.push_back({i, prefilled, static_cast<float>(i % 2 == 0 ? pattern::ramp : pattern::fallingRamp)});

    return inputs;
}

UgEvent event(int type, float value)
{
    return UgEvent::makeFloat(type, value).setInt(static_cast<int>(value));
}

const std::vector<Unit>& units()
{
    static const std::vector<Unit> list = {
        {"baseline", -1, {{0, ramp, 0}}, {}},
        {"UGDbgDump", UGDbgDump::typeId, {{0, ramp, 0}}, {}},
        {"UGInertiaV",
         UGInertiaV::typeId,
         {},
         {event(UgEvent::riseTime, 10000.0f), event(UgEvent::setConstant, 1.0f)}},
        {"UGADSR",
         UGADSR::typeId,
         {},
         {event(UgEvent::attackTime, 4.0e7f), event(UgEvent::decayTime, 100.0f),
          event(UgEvent::sustainLevel, 0.5f), event(UgEvent::gate, 1.0f)}},
        {"UGFadeIn",
         UGFadeIn::typeId,
         {{0, ramp, 0}},
         {event(UgEvent::attackTime, 100000.0f), event(UgEvent::gate, 1.0f)}},
        {"UGFadeOut", UGFadeOut::typeId, {{0, ramp, 0}}, {event(UgEvent::gate, 1.0f)}},
        {"UGSmoother", UGSmoother::typeId, {{0, ramp, 0}}, {}},
        {"UGNoise", UGNoise::typeId, {}, {}},
        {"UGStatic", UGStatic::typeId, {}, {event(UgEvent::setConstant, 0.5f)}},
        {"UGLinearCrossfade",
         UGLinearCrossfade::typeId,
         {{0, ramp, 0}, {1, ramp, 0}, {2, constant, 0.1f}},
         {}},
        {"UGPhasorHz", UGPhasorHz::typeId, {{0, constant, 440.0f}}, {}},
        {"UGPhasorTuned", UGPhasorTuned::typeId, {{0, constant, 0.1f}}, {}},
        {"UGPhasorTempo", UGPhasorTempo::typeId, {}, {}},
        {"UGDelay",
         UGDelay::typeId,
         {{0, ramp, 0}, {1, constant, 0.0f}},
         {event(UgEvent::setConstant, 250.5f)},
         1000},
        {"EchoModule",
         EchoModule::typeId,
         {{0, ramp, 0}, {2, constant, 0.5f}},
         {event(UgEvent::setConstant, 250.5f)},
         1000},
        {"UGMixer (8 inputs)",
         UGMixer::typeId,
         {{0, ramp, 0},
          {1, ramp, 0},
          {2, ramp, 0},
          {3, ramp, 0},
          {4, ramp, 0},
          {5, ramp, 0},
          {6, ramp, 0},
          {7, ramp, 0}},
         {}},
        {"UGPan", UGPan::typeId, {{0, ramp, 0}, {1, constant, 0.2f}}, {}},
        {"UGWrap", UGWrap::typeId, {{0, ramp, 0}}, {event(UgEvent::setConstant, 0.3f)}},
        {"UGDLFilter", UGDLFilter::typeId, {{0, ramp, 0}, {1, constant, 0.2f}, {2, constant, 0.5f}}, {}},
        {"UGSampleAndHold", UGSampleAndHold::typeId, {{0, ramp, 0}, {1, ramp, 0}}, {}},
        {"UGLFO (sine)", UGLFO::typeId, {{0, ramp, 0}}, {event(UgEvent::waveform, 1.0f)}},
        {"UGWidenStereo", UGWidenStereo::typeId, {{0, ramp, 0}, {1, ramp, 0}, {2, constant, 1.5f}}, {}},
        {"UGState", UGState::typeId, {}, {}},
        {"UGCompare", UGCompare::typeId, {{0, ramp, 0}}, {event(UgEvent::compareMode, 2.0f)}},
        {"UGSelectIn", UGSelectIn::typeId, {{0, ramp, 0}, {1, ramp, 0}, {2, ramp, 0}}, {}},
        {"UGLevelMeter", UGLevelMeter::typeId, {{0, ramp, 0}}, {}},
        {"UGGenFilter (low-pass)", UGGenFilter::typeId, {{0, ramp, 0}, {1, constant, 0.2f}}, {}},
        {"UGGenFilter (notch)",
         UGGenFilter::typeId,
         {{0, ramp, 0}, {1, constant, 0.2f}, {2, constant, 0.7f}},
         {event(UgEvent::filterMode, 3.0f)}},
        {"UGSuperOsc (saw)", UGSuperOsc::typeId, {{0, constant, 0.1f}}, {event(UgEvent::waveform, 0.0f)}},
        {"UGSuperOsc (sine)", UGSuperOsc::typeId, {{0, constant, 0.1f}}, {event(UgEvent::waveform, 1.0f)}},
        {"UGSuperOsc (pulse)",
         UGSuperOsc::typeId,
         {{0, constant, 0.1f}, {2, constant, 0.3f}},
         {event(UgEvent::waveform, 2.0f)}},
        {"UGSuperOsc (triangle)",
         UGSuperOsc::typeId,
         {{0, constant, 0.1f}},
         {event(UgEvent::waveform, 3.0f)}},
        // Units fed by pre-filled sources, which cost nothing per chunk: what is left is the unit's own
        // cost beside "baseline (pre-filled)".
        {"baseline (pre-filled)", -1, {{0, prefilled, pattern::ramp}}, {}},
        {"UGMixer (8 inputs, pre-filled)",
         UGMixer::typeId,
         alternatingRamps(8),
         {}},
        {"UGCompare (pre-filled)",
         UGCompare::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::compareMode, 2.0f)}},
        {"UGSelectIn (pre-filled)",
         UGSelectIn::typeId,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::fallingRamp},
          {2, prefilled, pattern::alternating}},
         {}},
        {"UGLinearCrossfade (pre-filled)",
         UGLinearCrossfade::typeId,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::fallingRamp},
          {2, prefilled, pattern::steady01}},
         {}},
        {"UG4Add (pre-filled)",
         UG4Add::typeId,
         alternatingRamps(4),
         {}},
        {"UGBounds (pre-filled)",
         UGBounds::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::upperBound, 0.5f), event(UgEvent::lowerBound, -0.25f)}},
        {"UGCopy (pre-filled)", UGCopy::typeId, {{0, prefilled, pattern::ramp}}, {}},
        {"UGPhasorHz (varying, pre-filled)", UGPhasorHz::typeId, {{0, prefilled, pattern::ramp}}, {}},
        {"UGDbgDump (pre-filled)", UGDbgDump::typeId, {{0, prefilled, pattern::ramp}}, {}},
        {"UGSuperOsc (saw, synced, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01}, {1, prefilled, pattern::syncPulses}},
         {event(UgEvent::waveform, 0.0f)}},
        {"UGSuperOsc (sine, synced, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01}, {1, prefilled, pattern::syncPulses}},
         {event(UgEvent::waveform, 1.0f)}},
        {"UGSuperOsc (pulse, synced, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01},
          {1, prefilled, pattern::syncPulses},
          {2, prefilled, pattern::steady03}},
         {event(UgEvent::waveform, 2.0f)}},
        {"UGSuperOsc (triangle, synced, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01}, {1, prefilled, pattern::syncPulses}},
         {event(UgEvent::waveform, 3.0f)}},
        {"UGGenFilter (low-pass, audio-rate cutoff, pre-filled)",
         UGGenFilter::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::audioCutoff}},
         {}},
        {"UGGenFilter (notch, audio-rate cutoff, pre-filled)",
         UGGenFilter::typeId,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::audioCutoff},
          {2, prefilled, pattern::steady07}},
         {event(UgEvent::filterMode, 3.0f)}},
        {"UGGenFilter (low-pass, control-rate cutoff, pre-filled)",
         UGGenFilter::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::blockCutoff}},
         {}},
        {"UGDLFilter (pre-filled)",
         UGDLFilter::typeId,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::steady03},
          {2, prefilled, pattern::steady05}},
         {}},
        {"UGGenFilter (low-pass, pre-filled)",
         UGGenFilter::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::steady03}},
         {}},
        {"UGGenFilter (notch, pre-filled)",
         UGGenFilter::typeId,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::steady03},
          {2, prefilled, pattern::steady07}},
         {event(UgEvent::filterMode, 3.0f)}},
        {"UGDLFilter (audio-rate cutoff, pre-filled)",
         UGDLFilter::typeId,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::audioCutoff},
          {2, prefilled, pattern::steady05}},
         {}},
        {"UG2Add (pre-filled)",
         UG2Add::typeId,
         alternatingRamps(2),
         {}},
        {"UG2Multiply (by a constant, pre-filled)",
         UG2Multiply::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::steady03}},
         {}},
        // Mixing and envelope units; those without inputs have no source, their twin neither.
        {"UGPan (steady position, pre-filled)",
         UGPan::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::steady01}},
         {}},
        {"UGPan (moving position, pre-filled)",
         UGPan::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::fallingRamp}},
         {}},
        {"UGWidenStereo (pre-filled)",
         UGWidenStereo::typeId,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::fallingRamp},
          {2, prefilled, pattern::steady05}},
         {event(UgEvent::setConstant, 1.0f)}},
        {"UGFadeIn (fading, pre-filled)",
         UGFadeIn::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::attackTime, 4.0e7f), event(UgEvent::gate, 1.0f)}},
        {"UGFadeIn (open, pre-filled)",
         UGFadeIn::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::attackTime, 0.0f), event(UgEvent::gate, 1.0f)}},
        {"UGFadeOut (fading, pre-filled)",
         UGFadeOut::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::releaseTime, 4.0e7f), event(UgEvent::gate, 1.0f), event(UgEvent::gate, 0.0f)}},
        {"UGFadeOut (open, pre-filled)",
         UGFadeOut::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::gate, 1.0f)}},
        {"UGInertiaV (gliding, pre-filled)",
         UGInertiaV::typeId,
         {},
         {event(UgEvent::riseTime, 4.0e7f)},
         0,
         {event(UgEvent::setConstant, 1.0f)}},
        {"UGInertiaV (resting, pre-filled)", UGInertiaV::typeId, {}, {event(UgEvent::setConstant, 1.0f)}},
        {"UGSmoother (pre-filled)", UGSmoother::typeId, {{0, prefilled, pattern::ramp}}, {}},
        {"UGSampleAndHold (pre-filled)",
         UGSampleAndHold::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::ramp}},
         {}},
        {"UGADSR (attack, pre-filled)",
         UGADSR::typeId,
         {},
         {event(UgEvent::attackTime, 4.0e7f), event(UgEvent::decayTime, 100.0f),
          event(UgEvent::sustainLevel, 0.5f), event(UgEvent::gate, 1.0f)}},
        {"UGLevelMeter (pre-filled)", UGLevelMeter::typeId, {{0, prefilled, pattern::ramp}}, {}},
        {"UGState (pre-filled)", UGState::typeId, {}, {}},
        {"UGStatic (pre-filled)", UGStatic::typeId, {}, {event(UgEvent::setConstant, 0.5f)}},
        // Their twins where the shared ones below do not fit: the same inputs connected, the same outputs.
        {"engine share, no input (pre-filled)", idleType, {}, {}},
        {"engine share, no input, a constant output (pre-filled)", idleConstantType + 1, {}, {}},
        {"engine share, no input, 5 constant outputs (pre-filled)", idleConstantType + 5, {}, {}},
        {"engine share, 1 input, no output (pre-filled)",
         idleNoOutputType + 1,
         {{0, prefilled, pattern::ramp}},
         {}},
        {"engine share, 2 inputs, 2 outputs (pre-filled)",
         idleTwoOutputsType + 2,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::steady01}},
         {}},
        {"engine share, 3 inputs, 2 outputs (pre-filled)",
         idleTwoOutputsType + 3,
         {{0, prefilled, pattern::ramp},
          {1, prefilled, pattern::fallingRamp},
          {2, prefilled, pattern::steady05}},
         {}},
        // The engine's share of a module wired as the units above: a unit's own cost less its twin's is
        // what the unit itself costs.
        {"engine share, 1 input (pre-filled)", idleType + 1, {{0, prefilled, pattern::ramp}}, {}},
        {"engine share, 2 inputs (pre-filled)",
         idleType + 2,
         alternatingRamps(2),
         {}},
        {"engine share, 3 inputs (pre-filled)",
         idleType + 3,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::fallingRamp}, {2, prefilled, pattern::steady01}},
         {}},
        {"engine share, 4 inputs (pre-filled)",
         idleType + 4,
         alternatingRamps(4),
         {}},
        {"engine share, 8 inputs (pre-filled)",
         idleType + 8,
         alternatingRamps(8),
         {}},
        // More twins of units' own shapes: two outputs, inputs left unconnected.
        {"engine share, no input, 2 outputs (pre-filled)", idleTwoOutputsType, {}, {}},
        {"engine share, 1 of 1 input, 2 outputs (pre-filled)",
         idleTwoOutputsType + 1,
         {{0, prefilled, pattern::steady07}},
         {}},
        {"engine share, 1 of 2 inputs, 2 outputs (pre-filled)",
         idleTwoOutputsType + 2,
         {{0, prefilled, pattern::steady01}},
         {}},
        {"engine share, 1 of 3 inputs, 2 outputs (pre-filled)",
         idleTwoOutputsType + 3,
         {{0, prefilled, pattern::steady01}},
         {}},
        {"engine share, inputs 0 and 2 of 3, 2 outputs (pre-filled)",
         idleTwoOutputsType + 3,
         {{0, prefilled, pattern::steady01}, {2, prefilled, pattern::steady03}},
         {}},
        {"engine share, 1 of 2 inputs (pre-filled)", idleType + 2, {{0, prefilled, pattern::ramp}}, {}},
        {"engine share, inputs 0 and 2 of 3 (pre-filled)",
         idleType + 3,
         {{0, prefilled, pattern::ramp}, {2, prefilled, pattern::steady05}},
         {}},
        {"engine share, no input, 2 constant outputs (pre-filled)", idleConstantType + 2, {}, {}},
        {"UGPhasorTuned (pre-filled)", UGPhasorTuned::typeId, {{0, prefilled, pattern::steady01}}, {}},
        {"UGPhasorHz (constant, pre-filled)", UGPhasorHz::typeId, {{0, prefilled, pattern::steady07}}, {}},
        {"UGPhasorTempo (pre-filled)", UGPhasorTempo::typeId, {}, {}},
        {"UGLFO (sine, pre-filled)",
         UGLFO::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::waveform, 1.0f)}},
        {"UGLFO (triangle, pre-filled)",
         UGLFO::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::waveform, 3.0f)}},
        {"UGLFO (saw, pre-filled)",
         UGLFO::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::waveform, 0.0f)}},
        {"UGLFO (square, pre-filled)",
         UGLFO::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::waveform, 4.0f)}},
        {"UGNoise (pre-filled)", UGNoise::typeId, {}, {}},
        {"UGSuperOsc (saw, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01}},
         {event(UgEvent::waveform, 0.0f)}},
        {"UGSuperOsc (sine, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01}},
         {event(UgEvent::waveform, 1.0f)}},
        {"UGSuperOsc (pulse, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01}, {2, prefilled, pattern::steady03}},
         {event(UgEvent::waveform, 2.0f)}},
        {"UGSuperOsc (triangle, pre-filled)",
         UGSuperOsc::typeId,
         {{0, prefilled, pattern::steady01}},
         {event(UgEvent::waveform, 3.0f)}},
        {"UGWrap (pre-filled)",
         UGWrap::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::setConstant, 0.3f)}},
        {"UG2Subtract (pre-filled)", UG2Subtract::typeId, alternatingRamps(2), {}},
        {"UG2Divide (pre-filled)", UG2Divide::typeId, alternatingRamps(2), {}},
        {"UG2Divide (by a constant, pre-filled)",
         UG2Divide::typeId,
         {{0, prefilled, pattern::ramp}, {1, prefilled, pattern::steady03}},
         {}},
        {"UGDelay (pre-filled)",
         UGDelay::typeId,
         {{0, prefilled, pattern::ramp}},
         {event(UgEvent::setConstant, 250.5f)},
         1000},
        {"EchoModule (pre-filled)",
         EchoModule::typeId,
         {{0, prefilled, pattern::ramp}, {2, prefilled, pattern::steady05}},
         {event(UgEvent::setConstant, 250.5f)},
         1000},
        {"UGBuffer (checking silence, pre-filled)",
         UGBuffer::typeId,
         {},
         {event(UgEvent::checkSilence, 1.0f)}},
        {"UGChainState (pre-filled)", UGChainState::typeId, {}, {}},
    };

    return list;
}

void unitCostPerSample(benchmark::State& state)
{
    const auto& unit = units()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(unit.name);

    char pattern[] = "/tmp/tav-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    UGDbgDump::setDumpFolder(folder.string());

    {
        UgEngine engine;
        engine.registerModuleType(rampType, [] { return std::make_unique<Ramp>(); });
        engine.registerModuleType(constantType, [] { return std::make_unique<Constant>(); });
        engine.registerModuleType(prefilledType, [] { return std::make_unique<Prefilled>(); });
        engine.registerModuleType(idleType + 1, [] { return std::make_unique<Idle<1>>(); });
        engine.registerModuleType(idleType + 2, [] { return std::make_unique<Idle<2>>(); });
        engine.registerModuleType(idleType + 3, [] { return std::make_unique<Idle<3>>(); });
        engine.registerModuleType(idleType + 4, [] { return std::make_unique<Idle<4>>(); });
        engine.registerModuleType(idleType + 8, [] { return std::make_unique<Idle<8>>(); });
        engine.registerModuleType(idleType, [] { return std::make_unique<Idle<0>>(); });
        engine.registerModuleType(idleTwoOutputsType, [] { return std::make_unique<Idle<0, 2>>(); });
        engine.registerModuleType(idleTwoOutputsType + 1, [] { return std::make_unique<Idle<1, 2>>(); });
        engine.registerModuleType(idleTwoOutputsType + 2, [] { return std::make_unique<Idle<2, 2>>(); });
        engine.registerModuleType(idleTwoOutputsType + 3, [] { return std::make_unique<Idle<3, 2>>(); });
        engine.registerModuleType(idleNoOutputType + 1, [] { return std::make_unique<Idle<1, 0>>(); });
        engine.registerModuleType(idleConstantType + 1, [] { return std::make_unique<IdleConstant<1>>(); });
        engine.registerModuleType(idleConstantType + 5, [] { return std::make_unique<IdleConstant<5>>(); });
        engine.registerModuleType(idleConstantType + 2, [] { return std::make_unique<IdleConstant<2>>(); });
        int mapped = unitId, mappedPort = 0;

        if (unit.type >= 0)
        {
            engine.createModule(unit.type, -1, unitId);

            if (unit.maxDelayMs > 0)
                engine.setModuleParameter(-1, unitId, {0, unit.maxDelayMs});
        }

        std::vector<UgEvent> setup;

        for (const auto& in : unit.inputs)
        {
            int source = 10 + in.input, port = 0;

            if (in.source == prefilled)
            {
                source = prefilledId;
                port = static_cast<int>(in.value);

                if (engine.findModule(-1, prefilledId) == nullptr)
                    engine.createModule(prefilledType, -1, prefilledId);
            }
            else
            {
                engine.createModule(in.source == ramp ? rampType : constantType, -1, source);
                setup.push_back(event(UgEvent::setConstant, in.value).targetOutputChainModule(source));
            }

            if (unit.type >= 0)
                engine.connect(-1, source, port, -1, unitId, in.input);
            else
                mapped = source;

            // A unit without outputs (the dump) renders anyway; its first source goes to the host, so
            // that the figure holds the same host copy as the baseline's.
            if (unit.type >= 0 && engine.findModule(-1, unitId)->getNumOutputs() == 0 &&
                &in == &unit.inputs[0])
            {
                mapped = source;
                mappedPort = port;
            }
        }

        for (auto e : unit.events)
            setup.push_back(e.targetOutputChainModule(unitId));

        engine.setNumOutputs(1);
        engine.setOutputMapping(0, mapped, mappedPort);
        engine.setOutputEnabled(0, true);
        engine.setSampleRate(44100.0f);
        engine.enable();

        std::vector<float> channel(256);
        float* outputs[1] = {channel.data()};
        const std::vector<UgEvent> none;
        engine.process(nullptr, outputs, 256, setup, false);

        if (!unit.later.empty())
        {
            std::vector<UgEvent> later;

            for (auto e : unit.later)
                later.push_back(e.targetOutputChainModule(unitId));

            engine.process(nullptr, outputs, 256, later, false);
        }

        // The dump's writer drains its ring every 20 ms, far slower than the engine fills it here, and a
        // full ring drops the samples unconverted: every half ring the clock stops while it drains.
        const bool drains = unit.type == UGDbgDump::typeId;
        std::int64_t chunks = 0;

        for (auto _ : state)
        {
            engine.process(nullptr, outputs, 256, none, false);
            benchmark::DoNotOptimize(channel.data());

            if (drains && ++chunks % dumpChunksBetweenDrains == 0)
            {
                state.PauseTiming();
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                state.ResumeTiming();
            }
        }

        // What rendering asks of the heap and of locks once set up, counted over more chunks outside the
        // clock (the benchmark's own loop takes locks of its own).
        {
            HeapCounter counter;

            for (int k = 0; k < 64; ++k)
                engine.process(nullptr, outputs, 256, none, false);

            state.counters["allocations"] = static_cast<double>(counter.allocations());
            state.counters["locks"] = static_cast<double>(counter.locks());
        }

        // Nanoseconds per sample: seconds per iteration over 256 samples.
        state.counters["ns_per_sample"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 256.0 * 1.0e-9,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    UGDbgDump::setDumpFolder({});
    std::filesystem::remove_all(folder);
}

const bool unitsRegistered = []
{
    for (int i = 0; i < static_cast<int>(units().size()); ++i)
    {
        auto* b = benchmark::RegisterBenchmark("unitCostPerSample", unitCostPerSample)
                      ->Arg(i)
                      ->Unit(benchmark::kMicrosecond);

        // A fixed count for the dump, whose pauses would make a timed run last minutes.
        if (units()[static_cast<std::size_t>(i)].type == UGDbgDump::typeId)
            b->Iterations(dumpChunksBetweenDrains * 100);
    }

    return true;
}();

// The same maths as a unit generator, written as the plain loop one would write by hand over a
// chunk of 256 samples of the ramp: what the unit's own cost per sample, less "baseline" (or, for a
// unit fed by pre-filled sources, less "baseline (pre-filled)"), is held to.

/** Runs `kernel(input, output, 256)` over a ramp and reports nanoseconds per sample. */
template <typename Kernel>
void referenceLoop(benchmark::State& state, Kernel kernel)
{
    std::vector<float> input(256), output(256);
    float value = 0.0f;
    for (auto& x : input)
    {
        x = value;
        value = value > 1.0f ? -1.0f : value + 0.001f;
    }

    for (auto _ : state)
    {
        kernel(input.data(), output.data(), 256);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }

    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 256.0 * 1.0e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** A first-order low-pass by the bilinear transform, as UGGenFilter mode 0 with a steady cutoff. */
void referenceLowPass(benchmark::State& state)
{
    const float sr = 44100.0f, w = 1000.0f * 6.2831855f, t = 2.0f * sr, n = 1.0f / (w + t);
    const float a0 = w * n, a1 = w * n, a2 = n * (t - w);
    float z1 = 0.0f, z2 = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          const float in = x[i] + 1.0e-8f;
                          y[i] = a0 * in + a1 * z1 + a2 * z2 + 1.0e-8f;
                          z2 = y[i];
                          z1 = in;
                      }
                  });
}
BENCHMARK(referenceLowPass)->Unit(benchmark::kMicrosecond);

/** A normalised two-zero notch, as UGGenFilter mode 3 with steady cutoff and depth. */
void referenceNotch(benchmark::State& state)
{
    const float c = std::cos(1000.0f * 6.2831855f / 44100.0f), u = -1.4f, r2 = 0.49f;
    const float n = 1.0f / (std::abs(c * u) + 1.0f + r2);
    const float a0 = n, a1 = c * u * n, a2 = r2 * n;
    float z1 = 0.0f, z2 = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          const float in = x[i] + 1.0e-8f;
                          y[i] = a0 * in + a1 * z1 + a2 * z2 + 1.0e-8f;
                          z2 = z1;
                          z1 = in;
                      }
                  });
}
BENCHMARK(referenceNotch)->Unit(benchmark::kMicrosecond);

/** A phase accumulator advancing by inc, read through the sine polynomial of UGSuperOsc, with its sync output. */
void referenceSineLoop(benchmark::State& state, float inc)
{
    float phase = 0.0f;
    std::vector<float> syncOut(256);
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          const float h = phase <= 0.5f ? phase : phase - 1.0f;
                          const float l = std::abs(h);
                          y[i] = (l - 0.5f) * (l - 0.924933f) * (l + 0.424933f) *
                                 (l * (l + 1.05802f) + 0.436501f) * (l * (l - 2.05802f) + 1.21551f) *
                                 60.2522f * h;
                          phase += inc;
                          float s = 0.0f;
                          if (phase >= 1.0f)
                          {
                              phase -= 1.0f;
                              s = phase / inc + 1.0e-20f;
                          }
                          syncOut[static_cast<std::size_t>(i)] = s;
                      }
                  });
}

/** The sine at 440 Hz, as UGSuperOsc (sine). */
void referenceSine(benchmark::State& state)
{
    referenceSineLoop(state, 440.0f / 44100.0f);
}
BENCHMARK(referenceSine)->Unit(benchmark::kMicrosecond);

/** The floored remainder by 0.3, as UGWrap with its modulus event, through the library's truncation. */
void referenceWrap(benchmark::State& state)
{
    const float m = 0.3f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          float r = x[i] - m * std::trunc(x[i] / m);
                          if (m * x[i] < 0.0f)
                              r += m;
                          y[i] = r;
                      }
                  });
}
BENCHMARK(referenceWrap)->Unit(benchmark::kMicrosecond);

/** A one-pole smoother with UGSmoother's default coefficient and denormal guard. */
void referenceSmoother(benchmark::State& state)
{
    const float c = 0.075f;
    float s = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = s = s + (x[i] - s) * c + 1.0e-8f;
                  });
}
BENCHMARK(referenceSmoother)->Unit(benchmark::kMicrosecond);

/** A sample and hold taking the signal where the trigger rises through 0, as UGSampleAndHold; the
    unit's benchmark feeds the ramp to both inputs, and so does this loop. */
void referenceSampleAndHold(benchmark::State& state)
{
    float held = 0.0f, last = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          const float t = x[i];
                          if (last <= 0.0f && 0.0f < t)
                              held = x[i];
                          y[i] = held;
                          last = t;
                      }
                  });
}
BENCHMARK(referenceSampleAndHold)->Unit(benchmark::kMicrosecond);

/** The 4-point Hermite curve of the delay lines' reads. */
float hermite(float xm1, float x0, float x1, float x2, float t)
{
    const float c1 = (x1 - xm1) * 0.5f;
    const float c3 = (x0 - x1) * 1.5f + (x2 - xm1) * 0.5f;
    const float c2 = c1 + (xm1 - x0) - c3;
    return x0 + t * (c1 + t * (t * c3 + c2));
}

/** A ring of 1 s at 44.1 kHz read 250.5 ms behind its write position, as UGDelay and EchoModule are
    set up above; the read position is taken in double, wrapped when it falls outside the ring. */
struct Ring
{
    std::vector<float> buffer = std::vector<float>(44100);
    int position = 0;
    const double delay = 250.5 * 44.1;

    float read() const
    {
        const int length = static_cast<int>(buffer.size());
        double r = position - delay;
        if (!(r >= 0.0 && r < length))
            r -= length * std::floor(r / length);
        const float x = static_cast<float>(r);
        const int i = static_cast<int>(x);
        const float* b = buffer.data();
        if (i >= 1 && i < length - 2)
            return hermite(b[i - 1], b[i], b[i + 1], b[i + 2], x - static_cast<float>(i));
        const int m = i == 0 ? length - 1 : i - 1;
        return hermite(b[m], b[i], b[(i + 1) % length], b[(i + 2) % length], x - static_cast<float>(i));
    }

    void advance()
    {
        if (++position >= static_cast<int>(buffer.size()))
            position = 0;
    }
};

/** A delay line: write, read 250.5 ms back, advance, as UGDelay with a steady delay. */
void referenceDelay(benchmark::State& state)
{
    Ring ring;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          ring.buffer[static_cast<std::size_t>(ring.position)] = x[i];
                          y[i] = ring.read();
                          ring.advance();
                      }
                  });
}
BENCHMARK(referenceDelay)->Unit(benchmark::kMicrosecond);

/** An echo: read 250.5 ms back, write the input plus half the echo, as EchoModule with steady controls. */
void referenceEcho(benchmark::State& state)
{
    Ring ring;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          const float echo = ring.read();
                          ring.buffer[static_cast<std::size_t>(ring.position)] = echo * 0.5f + x[i];
                          ring.advance();
                          y[i] = echo;
                      }
                  });
}
BENCHMARK(referenceEcho)->Unit(benchmark::kMicrosecond);

/** The sum of eight signals, as UGMixer with eight connected inputs. */
void referenceMixer(benchmark::State& state)
{
    std::vector<std::vector<float>> inputs(8, std::vector<float>(256));
    for (std::size_t k = 0; k < inputs.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            inputs[k][i] = static_cast<float>(i + k) * 0.001f;

    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      const float *a = inputs[0].data(), *b = inputs[1].data(), *c = inputs[2].data(),
                                  *d = inputs[3].data(), *e = inputs[4].data(), *f = inputs[5].data(),
                                  *g = inputs[6].data(), *h = inputs[7].data();
                      for (int i = 0; i < count; ++i)
                          y[i] = a[i] + b[i] + c[i] + d[i] + e[i] + f[i] + g[i] + h[i];
                  });
}
BENCHMARK(referenceMixer)->Unit(benchmark::kMicrosecond);

/** Two cascaded state-variable sections with fixed gains and dampings, low-pass taps, as UGDLFilter
    mode 0 with a steady cutoff and resonance. */
void referenceFourPole(benchmark::State& state)
{
    const float g1 = 0.21f, k1 = 1.3f, g2 = 0.19f, k2 = 0.4f, gain = 0.12f;
    float l1 = 0, b1 = 0, h1 = 0, p1 = 0, l2 = 0, b2 = 0, h2 = 0, p2 = 0;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          h1 = x[i] + p1 - (l1 + k1 * b1) + 1.0e-8f;
                          b1 = b1 + g1 * h1 + 1.0e-8f;
                          l1 = l1 + g1 * b1;
                          p1 = x[i];
                          h2 = l1 + p2 - (l2 + k2 * b2);
                          b2 = b2 + g2 * h2;
                          l2 = l2 + g2 * b2;
                          p2 = l1;
                          y[i] = l2 * gain;
                      }
                  });
}
BENCHMARK(referenceFourPole)->Unit(benchmark::kMicrosecond);

/**
    A band-limited oscillator at 476 Hz as UGSuperOsc draws it: a phase accumulator whose edges add
    tabulated corrections into a buffer read 4 samples later. `edges(phase, next, add)` gives the
    waveform's value for one sample and adds its corrections through add(amplitude, distance, ramp).
*/
template <typename Edges>
void referenceOscillator(benchmark::State& state, Edges edges)
{
    const auto& tables = BandLimitedTables::get();
    constexpr int taps = BandLimitedTables::taps;
    std::vector<float> correction(256 + taps);
    int w = 0;
    float phase = 0.0f;
    const float inc = 476.0f / 44100.0f; // the pitch 0.1 of the unit benchmark
    std::vector<float> syncOut(256);

    auto add = [&](float a, float distance, bool ramp)
    {
        const float x = 64.0f * distance;
        int j = static_cast<int>(x);
        float f = x - static_cast<float>(j);
        j = std::clamp(j, 0, 63);
        f = std::clamp(f, 0.0f, 1.0f);
        float* c = correction.data() + w;
        for (int k = 0, index = j; k < taps; ++k, index += 64)
            c[k] += ramp ? a * (tables.ramp[index] + f * (tables.ramp[index + 1] - tables.ramp[index]))
                         : a * (tables.step[index].value + f * tables.step[index].slope);
    };

    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      float* c = correction.data();
                      for (int i = 0; i < count; ++i)
                      {
                          float s = 0.0f;
                          const float value = edges(phase, inc, s, add);
                          c[w + 4] += value;
                          y[i] = 2.0f * c[w];
                          syncOut[static_cast<std::size_t>(i)] = s;
                          if (++w == 256)
                          {
                              std::memmove(c, c + 256, sizeof(float) * taps);
                              std::memset(c + taps, 0, sizeof(float) * 256);
                              w = 0;
                          }
                      }
                  });
}

void referenceSaw(benchmark::State& state)
{
    referenceOscillator(state,
                        [](float& p, float inc, float& s, auto& add)
                        {
                            p += inc;
                            if (p >= 1.0f)
                            {
                                p -= 1.0f;
                                s = p / inc + 1.0e-20f;
                                add(1.0f, p / inc, false);
                            }
                            return 0.5f - p;
                        });
}
BENCHMARK(referenceSaw)->Unit(benchmark::kMicrosecond);

/** A pulse of width 0.3: one falling edge at the width, one rising edge at the wrap. */
void referencePulse(benchmark::State& state)
{
    bool low = false;
    float level = 0.5f;
    referenceOscillator(state,
                        [&](float& p, float inc, float& s, auto& add)
                        {
                            const float next = p + inc;
                            if (!low && 0.3f <= next)
                            {
                                add(-1.0f, (next - 0.3f) / inc, false);
                                level = -0.5f;
                                low = true;
                            }
                            if (next >= 1.0f)
                            {
                                p = next - 1.0f;
                                s = p / inc + 1.0e-20f;
                                add(1.0f, p / inc, false);
                                level = 0.5f;
                                low = false;
                            }
                            else
                            {
                                p = next;
                            }
                            return level;
                        });
}
BENCHMARK(referencePulse)->Unit(benchmark::kMicrosecond);

/** A triangle with its apex at half the cycle: a ramp correction at each corner. */
void referenceTriangle(benchmark::State& state)
{
    bool falling = false;
    referenceOscillator(state,
                        [&](float& p, float inc, float& s, auto& add)
                        {
                            const float next = p + inc;
                            if (!falling && 0.5f <= next)
                            {
                                add(-4.0f * inc, (next - 0.5f) / inc, true);
                                falling = true;
                            }
                            float value = falling ? 0.5f - (next - 0.5f) / 0.5f : next / 0.5f - 0.5f;
                            if (next >= 1.0f)
                            {
                                p = next - 1.0f;
                                s = p / inc + 1.0e-20f;
                                add(4.0f * inc, p / inc, true);
                                value = p / 0.5f - 0.5f;
                                falling = false;
                            }
                            else
                            {
                                p = next;
                            }
                            return value;
                        });
}
BENCHMARK(referenceTriangle)->Unit(benchmark::kMicrosecond);

/** a < 0 as 1 or 0, as UGCompare in "less" mode against its default constant. */
void referenceCompare(benchmark::State& state)
{
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = x[i] < 0.0f ? 1.0f : 0.0f;
                  });
}
BENCHMARK(referenceCompare)->Unit(benchmark::kMicrosecond);

/** The first or the second of two signals by a third, as UGSelectIn with all three connected. */
void referenceSelect(benchmark::State& state)
{
    std::vector<float> second(256), selector(256);
    for (std::size_t i = 0; i < 256; ++i)
    {
        second[i] = static_cast<float>(i) * -0.002f;
        selector[i] = static_cast<float>(i % 7) * 0.15f;
    }

    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = selector[static_cast<std::size_t>(i)] < 0.5f
                                     ? x[i]
                                     : second[static_cast<std::size_t>(i)];
                  });
}
BENCHMARK(referenceSelect)->Unit(benchmark::kMicrosecond);

/** Mid and side of two signals with the sides scaled by a steady width of 1.5, as UGWidenStereo. */
void referenceWiden(benchmark::State& state)
{
    std::vector<float> right(256), rightOut(256);
    for (std::size_t i = 0; i < 256; ++i)
        right[i] = static_cast<float>(i) * -0.002f;

    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      const float w = 1.5f, s = 1.0f / (w + 1.0f);
                      for (int i = 0; i < count; ++i)
                      {
                          const float l = x[i], r = right[static_cast<std::size_t>(i)];
                          const float mid = s * (l + r), side = s * w * (r - l);
                          y[i] = mid - side;
                          rightOut[static_cast<std::size_t>(i)] = mid + side;
                      }
                  });
}
BENCHMARK(referenceWiden)->Unit(benchmark::kMicrosecond);

/** A linear crossfade of two signals at a steady position, as UGLinearCrossfade. */
void referenceCrossfade(benchmark::State& state)
{
    std::vector<float> b(256);
    for (std::size_t i = 0; i < 256; ++i)
        b[i] = static_cast<float>(i) * -0.002f;

    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      const float p = 0.1f;
                      for (int i = 0; i < count; ++i)
                          y[i] = x[i] + p * (b[static_cast<std::size_t>(i)] - x[i]);
                  });
}
BENCHMARK(referenceCrossfade)->Unit(benchmark::kMicrosecond);

/** Four signals added in input order, as UG4Add fed by the pre-filled ramp and falling ramp. */
void referenceAdd4(benchmark::State& state)
{
    const auto second = pattern::samples(pattern::fallingRamp), third = pattern::samples(pattern::ramp),
               fourth = pattern::samples(pattern::fallingRamp);

    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      const float *b = second.data(), *c = third.data(), *d = fourth.data();
                      for (int i = 0; i < count; ++i)
                          y[i] = ((x[i] + b[i]) + c[i]) + d[i];
                  });
}
BENCHMARK(referenceAdd4)->Unit(benchmark::kMicrosecond);

/** The signal held within -0.25 and 0.5, as UGBounds with those bounds. */
void referenceBounds(benchmark::State& state)
{
    const float lower = -0.25f, upper = 0.5f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = x[i] > lower ? (upper > x[i] ? x[i] : upper) : lower;
                  });
}
BENCHMARK(referenceBounds)->Unit(benchmark::kMicrosecond);

/** A copy of the signal, as UGCopy. */
void referenceCopy(benchmark::State& state)
{
    referenceLoop(state, [&](const float* x, float* y, int count)
                  { std::memcpy(y, x, sizeof(float) * static_cast<std::size_t>(count)); });
}
BENCHMARK(referenceCopy)->Unit(benchmark::kMicrosecond);

/** Two signals added, as UG2Add fed by the pre-filled ramp and falling ramp. */
void referenceAdd2(benchmark::State& state)
{
    const auto second = pattern::samples(pattern::fallingRamp);
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      const float* b = second.data();
                      for (int i = 0; i < count; ++i)
                          y[i] = x[i] + b[i];
                  });
}
BENCHMARK(referenceAdd2)->Unit(benchmark::kMicrosecond);

/** The signal times 0.3, as UG2Multiply with a constant second input. */
void referenceScale(benchmark::State& state)
{
    const float factor = 0.3f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = x[i] * factor;
                  });
}
BENCHMARK(referenceScale)->Unit(benchmark::kMicrosecond);

/** The signal at a steady pan position of 0.6 (the pre-filled 0.1 and the default offset of 0.5), as
    UGPan once its position has settled: left 1 - p^2, right 1 - (1 - p)^2. */
void referencePan(benchmark::State& state)
{
    std::vector<float> right(256);
    const float p = 0.1f + 0.5f, gainLeft = 1.0f - p * p, gainRight = 1.0f - (1.0f - p) * (1.0f - p);
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      float* r = right.data();
                      for (int i = 0; i < count; ++i)
                      {
                          y[i] = x[i] * gainLeft;
                          r[i] = x[i] * gainRight;
                      }
                  });
}
BENCHMARK(referencePan)->Unit(benchmark::kMicrosecond);

/** The pan position following the falling ramp plus 0.5, held within 0 and 1 and smoothed by 0.005 a
    sample with the library's denormal guard, as UGPan with a moving position. */
void referencePanMoving(benchmark::State& state)
{
    const auto positions = pattern::samples(pattern::fallingRamp);
    std::vector<float> right(256);
    float p = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      const float* q = positions.data();
                      float* r = right.data();
                      for (int i = 0; i < count; ++i)
                      {
                          const float target = std::min(std::max(q[i] + 0.5f, 0.0f), 1.0f);
                          p = p + (target - p) * 0.005f + 1.0e-8f;
                          y[i] = x[i] * (1.0f - p * p);
                          r[i] = x[i] * (1.0f - (1.0f - p) * (1.0f - p));
                      }
                  });
}
BENCHMARK(referencePanMoving)->Unit(benchmark::kMicrosecond);

/** A linear fade-in of 40,000 s (longer than any run of the benchmark) applied to the signal, as
    UGFadeIn while it fades. */
void referenceFadeIn(benchmark::State& state)
{
    float step = 1.0f / (44100.0f * (4.0e7f / 1000.0f));
    benchmark::DoNotOptimize(step);
    float level = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          level = std::min(level + step, 1.0f);
                          y[i] = level * x[i];
                      }
                  });
}
BENCHMARK(referenceFadeIn)->Unit(benchmark::kMicrosecond);

/** A linear fade-out of 40,000 s applied to the signal, as UGFadeOut while it fades. */
void referenceFadeOut(benchmark::State& state)
{
    // The step comes from an event in the unit: kept from the compiler, which would otherwise find that
    // 1 less so small a step stays 1 and turn the loop into a copy.
    float step = 1.0f / (44100.0f * (4.0e7f / 1000.0f));
    benchmark::DoNotOptimize(step);
    float level = 1.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          level = std::max(level - step, 0.0f);
                          y[i] = level * x[i];
                      }
                  });
}
BENCHMARK(referenceFadeOut)->Unit(benchmark::kMicrosecond);

/** A linear glide from 0 to 1 over 40,000 s, as UGInertiaV after its target moved. */
void referenceGlide(benchmark::State& state)
{
    const float goal = 1.0f;
    float step = 1.0f / (44100.0f / 1000.0f * 4.0e7f);
    benchmark::DoNotOptimize(step);
    float value = 0.0f;
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          y[i] = value;
                          value = std::min(value + step, goal);
                      }
                  });
}
BENCHMARK(referenceGlide)->Unit(benchmark::kMicrosecond);

/** A peak with instant attack and a release of 0.9999 a sample, and whether any sample clipped, as
    UGLevelMeter. */
void referenceLevelMeter(benchmark::State& state)
{
    float peak = 0.0f;
    bool clipped = false;
    referenceLoop(state,
                  [&](const float* x, float*, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          const float a = std::abs(x[i]);
                          peak = a >= peak ? a : peak * 0.9999f;
                          clipped = clipped || a > 1.0f;
                      }
                      benchmark::DoNotOptimize(peak);
                      benchmark::DoNotOptimize(clipped);
                  });
}
BENCHMARK(referenceLevelMeter)->Unit(benchmark::kMicrosecond);

/** One value written for the whole chunk, as UGStatic (and UGInertiaV at rest): a constant output holds
    one sample. */
void referenceStatic(benchmark::State& state)
{
    const float value = 0.5f;
    referenceLoop(state, [&](const float*, float* y, int) { y[0] = value; });
}
BENCHMARK(referenceStatic)->Unit(benchmark::kMicrosecond);

/** Five values written for the whole chunk, one into each output, as UGState without a glide. */
void referenceState(benchmark::State& state)
{
    std::array<std::vector<float>, 4> others;
    for (auto& o : others)
        o.resize(256);

    const float tempo = 120.0f, sixteenth = 1000.0f / (120.0f / 15.0f), sampleRate = 44100.0f;
    referenceLoop(state,
                  [&](const float*, float* y, int)
                  {
                      y[0] = tempo;
                      others[0][0] = sixteenth;
                      others[1][0] = 0.0f;
                      others[2][0] = 0.0f;
                      others[3][0] = sampleRate;
                      benchmark::DoNotOptimize(others.data());
                  });
}
BENCHMARK(referenceState)->Unit(benchmark::kMicrosecond);

/** The linear congruential generator of UGNoise, its top 24 bits as the sample. */
void referenceNoise(benchmark::State& state)
{
    std::uint32_t seed = 1647348u;
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          seed = seed * 1664525u + 1013904223u;
                          y[i] = static_cast<float>(static_cast<std::int32_t>(seed & 0xffffff00u)) *
                                 (1.0f / 2147483648.0f);
                      }
                  });
}
BENCHMARK(referenceNoise)->Unit(benchmark::kMicrosecond);

/** A phase ramp at 440 Hz and its increment, as UGPhasorHz with a constant frequency. */
void referencePhasorHz(benchmark::State& state)
{
    const float inc = 440.0f / 44100.0f;
    float phase = 0.0f;
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          y[i] = phase;
                          phase += inc;
                          if (phase >= 1.0f)
                              phase -= 1.0f;
                      }
                  });
}
BENCHMARK(referencePhasorHz)->Unit(benchmark::kMicrosecond);

/** A phase ramp whose frequency in Hz is the signal, read every sample, as UGPhasorHz with a varying
    frequency: the increment is computed again when the frequency moved by more than 0.00004. */
void referencePhasorHzVarying(benchmark::State& state)
{
    const float inverseRate = 1.0f / 44100.0f;
    float phase = 0.0f, inc = 0.0f, last = -100.0f;
    std::vector<float> increments(256);
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          if (std::abs(last - x[i]) > 0.00004f)
                          {
                              last = x[i];
                              inc = std::min(0.5f, std::abs(x[i]) * inverseRate);
                          }
                          y[i] = phase;
                          increments[static_cast<std::size_t>(i)] = inc;
                          phase += inc;
                          if (phase >= 1.0f)
                              phase -= 1.0f;
                      }
                  });
}
BENCHMARK(referencePhasorHzVarying)->Unit(benchmark::kMicrosecond);

/** A phase ramp of a quarter note at 120 BPM in double precision, as UGPhasorTempo. */
void referencePhasorTempo(benchmark::State& state)
{
    const double inc = 1.0 / (1.0 * 44100.0 * 60.0 / 120.0);
    double phase = 0.0;
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          y[i] = static_cast<float>(phase);
                          phase += inc;
                          if (phase >= 1.0)
                              phase -= 1.0;
                      }
                  });
}
BENCHMARK(referencePhasorTempo)->Unit(benchmark::kMicrosecond);

/** The attack of an envelope: a one-pole approach to 1 on the square root of the level, as UGADSR with
    its benchmark's attack of 40,000 s (long enough that no run of the benchmark leaves it). */
void referenceADSR(benchmark::State& state)
{
    const float c = 5000.0f / 4.0e7f / 44100.0f;
    float root = 0.0f;
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          root = root + (1.0f - root) * c;
                          y[i] = root * root;
                      }
                  });
}
BENCHMARK(referenceADSR)->Unit(benchmark::kMicrosecond);

/** 16-bit samples of the signal copied into a ring, as UGDbgDump hands them to its writer. */
void referenceDump(benchmark::State& state)
{
    std::vector<std::int16_t> ring(1 << 17);
    std::size_t position = 0;
    referenceLoop(state,
                  [&](const float* x, float*, int count)
                  {
                      std::int16_t samples[256];
                      for (int i = 0; i < count; ++i)
                          samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(
                              static_cast<std::int64_t>(32767.0f * x[i]) & 0xffff));
                      std::memcpy(ring.data() + position, samples,
                                  sizeof(std::int16_t) * static_cast<std::size_t>(count));
                      position = (position + static_cast<std::size_t>(count)) % ring.size();
                      benchmark::DoNotOptimize(ring.data());
                  });
}
BENCHMARK(referenceDump)->Unit(benchmark::kMicrosecond);

/** The cutoff's slew toward its control, as the library's filters take it. */
float slewed(float s, float v)
{
    const float r = 0.0085f, diff = v - s;
    const float magnitude = diff < 0.0f ? -diff : diff;
    float factor = r;
    if (magnitude > 0.0f && r / magnitude > r)
        factor = r / magnitude < 1.0f ? r / magnitude : 1.0f;
    return s + factor * diff + 1.0e-8f;
}

bool movedFrom(float a, float b)
{
    return a - b > 0.00004f || a - b < -0.00004f;
}

/** The first-order low-pass whose cutoff pitch slews toward the audio-rate pattern every sample, with
    the engine's pitch-to-frequency function, as UGGenFilter mode 0 with an audio-rate cutoff. */
void referenceLowPassAudioRate(benchmark::State& state)
{
    const auto controls = pattern::samples(pattern::audioCutoff);
    const float sr = 44100.0f, t = 2.0f * sr;
    float a0 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0, cutoff = 0, lastOmega = -1000.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          cutoff = slewed(cutoff, controls[static_cast<std::size_t>(i)]);
                          const float f = fastExp2(cutoff);
                          const float w = f <= 0.0f ? 0.0f : (f < sr * 0.5f ? f : sr * 0.5f) * 6.2831855f;
                          if (movedFrom(w, lastOmega))
                          {
                              lastOmega = w;
                              const float n = 1.0f / (w + t);
                              a2 = n * (t - w);
                              a0 = a1 = w * n;
                          }
                          const float in = x[i] + 1.0e-8f;
                          y[i] = a0 * in + a1 * z1 + a2 * z2 + 1.0e-8f;
                          z2 = y[i];
                          z1 = in;
                      }
                  });
}
BENCHMARK(referenceLowPassAudioRate)->Unit(benchmark::kMicrosecond);

/** The notch of depth 0.7 with its cutoff as above: a cosine for the coefficients of every sample. */
void referenceNotchAudioRate(benchmark::State& state)
{
    const auto controls = pattern::samples(pattern::audioCutoff);
    const float sr = 44100.0f, u = -1.4f, r2 = 0.49f;
    float z1 = 0, z2 = 0, cutoff = 0, depth = 0;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          depth = depth + (0.7f - depth) * 0.0085f + 1.0e-8f;
                          cutoff = slewed(cutoff, controls[static_cast<std::size_t>(i)]);
                          const float f = std::min(std::max(fastExp2(cutoff), 20.0f), 0.49999f * sr);
                          const float c = std::cos(f * 6.2831855f / sr);
                          const float n = 1.0f / (std::abs(c * u) + 1.0f + r2);
                          const float in = x[i] + 1.0e-8f;
                          y[i] = n * in + c * u * n * z1 + r2 * n * z2 + 1.0e-8f;
                          z2 = z1;
                          z1 = in;
                      }
                      benchmark::DoNotOptimize(depth);
                  });
}
BENCHMARK(referenceNotchAudioRate)->Unit(benchmark::kMicrosecond);

/** The four-pole low-pass with its cutoff as above and a resonance of 0.5: the tables read again for
    every sample whose normalised cutoff moved. */
void referenceFourPoleAudioRate(benchmark::State& state)
{
    const auto controls = pattern::samples(pattern::audioCutoff);
    const auto& tables = FourPoleTables::get();
    const float sr = 44100.0f, q = 0.5f;
    float g1 = 0, k1 = 0, g2 = 0, k2 = 0, gain = 0, cutoff = 0, last = -1.0f;
    float l1 = 0, b1 = 0, h1 = 0, p1 = 0, l2 = 0, b2 = 0, h2 = 0, p2 = 0;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          cutoff = slewed(cutoff, controls[static_cast<std::size_t>(i)]);
                          const float d = std::min(std::max(2.0f * fastExp2(cutoff) / sr, 0.0f), 1.0f);
                          if (movedFrom(d, last))
                          {
                              last = d;
                              const int j = static_cast<int>(10.0f * d), r = static_cast<int>(10.0f * q);
                              const float s = 10.0f * d - static_cast<float>(j),
                                          w = 10.0f * q - static_cast<float>(r);
                              auto bilinear = [&](const FourPoleTables::Table& t)
                              {
                                  return t[r][j] * (1.0f - s) * (1.0f - w) + t[r][j + 1] * s * (1.0f - w) +
                                         t[r + 1][j] * (1.0f - s) * w + t[r + 1][j + 1] * s * w;
                              };
                              g1 = bilinear(tables.g1);
                              k1 = bilinear(tables.k1);
                              g2 = bilinear(tables.g2);
                              k2 = bilinear(tables.k2);
                              gain = 0.24f / (q * 4.0f + 1.0f);
                          }
                          h1 = x[i] + p1 - (l1 + k1 * b1) + 1.0e-8f;
                          b1 = b1 + g1 * h1 + 1.0e-8f;
                          l1 = l1 + g1 * b1;
                          p1 = x[i];
                          h2 = l1 + p2 - (l2 + k2 * b2);
                          b2 = b2 + g2 * h2;
                          l2 = l2 + g2 * b2;
                          p2 = l1;
                          y[i] = l2 * gain;
                      }
                  });
}
BENCHMARK(referenceFourPoleAudioRate)->Unit(benchmark::kMicrosecond);

/** The saw at 476 Hz restarted by the pre-filled sync pulses: where a pulse says the master wrapped,
    the ramp jumps back to its top at the master's sub-sample position, band-limited like an edge. */
void referenceSawSynced(benchmark::State& state)
{
    const auto pulses = pattern::samples(pattern::syncPulses);
    std::size_t i = 0;
    referenceOscillator(state,
                        [&](float& p, float inc, float& s, auto& add)
                        {
                            const float sync = pulses[i];
                            if (++i == pulses.size())
                                i = 0;

                            if (sync >= 1.0e-20f)
                            {
                                s = sync;
                                const float q = inc * (sync - 1.0e-20f);
                                float u = p + inc - q;
                                if (u >= 1.0f)
                                {
                                    u -= 1.0f;
                                    add(1.0f, (q + u) / inc, false);
                                }
                                add(u, q / inc, false);
                                p = q;
                                return 0.5f - p;
                            }

                            p += inc;
                            if (p >= 1.0f)
                            {
                                p -= 1.0f;
                                s = p / inc + 1.0e-20f;
                                add(1.0f, p / inc, false);
                            }
                            return 0.5f - p;
                        });
}
BENCHMARK(referenceSawSynced)->Unit(benchmark::kMicrosecond);

/** A phase ramp at pitch 0.1 (the engine's pitch-to-frequency function, about 476 Hz) from its start at
    0.5, and its increment once per chunk, as UGPhasorTuned with a constant pitch and no sync. */
void referencePhasorTuned(benchmark::State& state)
{
    const float inc = fastExp2(0.1f) / 44100.0f;
    float phase = 0.5f, increment = 0.0f;
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      increment = inc;
                      for (int i = 0; i < count; ++i)
                      {
                          y[i] = phase;
                          phase += inc;
                          if (phase >= 1.0f)
                              phase -= 1.0f;
                      }
                      benchmark::DoNotOptimize(increment);
                  });
}
BENCHMARK(referencePhasorTuned)->Unit(benchmark::kMicrosecond);

/** A phase ramp at 0.7 Hz and its increment once per chunk, as UGPhasorHz with the pre-filled constant. */
void referencePhasorHzSteady(benchmark::State& state)
{
    const float inc = 0.7f / 44100.0f;
    float phase = 0.0f, increment = 0.0f;
    referenceLoop(state,
                  [&](const float*, float* y, int count)
                  {
                      increment = inc;
                      for (int i = 0; i < count; ++i)
                      {
                          y[i] = phase;
                          phase += inc;
                          if (phase >= 1.0f)
                              phase -= 1.0f;
                      }
                      benchmark::DoNotOptimize(increment);
                  });
}
BENCHMARK(referencePhasorHzSteady)->Unit(benchmark::kMicrosecond);

/** The parabolic sine of a phase, as UGLFO's sine shape fed by the ramp. */
void referenceLFOSine(benchmark::State& state)
{
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          const float b = (x[i] - 0.5f) * 6.2831855f;
                          y[i] = -(1.2732395f * b - 0.4052847f * b * std::abs(b));
                      }
                  });
}
BENCHMARK(referenceLFOSine)->Unit(benchmark::kMicrosecond);

/** A triangle of a phase, as UGLFO's triangle shape fed by the ramp. */
void referenceLFOTriangle(benchmark::State& state)
{
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = x[i] < 0.5f ? 4.0f * x[i] - 1.0f : 3.0f - 4.0f * x[i];
                  });
}
BENCHMARK(referenceLFOTriangle)->Unit(benchmark::kMicrosecond);

/** A saw of a phase smoothed by a one-pole of 0.25, as UGLFO's saw shape fed by the ramp. */
void referenceLFOSaw(benchmark::State& state)
{
    float last = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = last = last + (2.0f * x[i] - 1.0f - last) * 0.25f;
                  });
}
BENCHMARK(referenceLFOSaw)->Unit(benchmark::kMicrosecond);

/** A square of a phase smoothed by a one-pole of 0.2, as UGLFO's square shape fed by the ramp. */
void referenceLFOSquare(benchmark::State& state)
{
    float last = 0.0f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = last = last + ((x[i] < 0.5f ? -1.0f : 1.0f) - last) * 0.2f;
                  });
}
BENCHMARK(referenceLFOSquare)->Unit(benchmark::kMicrosecond);

/** The sine at pitch 0.1 (about 476 Hz), as UGSuperOsc (sine, pre-filled). */
void referenceSineTuned(benchmark::State& state)
{
    referenceSineLoop(state, fastExp2(0.1f) / 44100.0f);
}
BENCHMARK(referenceSineTuned)->Unit(benchmark::kMicrosecond);

/** The falling ramp taken from the ramp, as UG2Subtract fed by the pre-filled ramp and falling ramp. */
void referenceSubtract2(benchmark::State& state)
{
    const auto second = pattern::samples(pattern::fallingRamp);
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      const float* b = second.data();
                      for (int i = 0; i < count; ++i)
                          y[i] = x[i] - b[i];
                  });
}
BENCHMARK(referenceSubtract2)->Unit(benchmark::kMicrosecond);

/** The ramp over the falling ramp, a divisor within 1e-6 of 0 giving a zero that keeps a NaN or infinite
    numerator visible, as UG2Divide fed by the pre-filled ramp and falling ramp. */
void referenceDivide2(benchmark::State& state)
{
    const auto second = pattern::samples(pattern::fallingRamp);
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      const float* b = second.data();
                      for (int i = 0; i < count; ++i)
                          y[i] = b[i] <= 1.0e-6f && b[i] >= -1.0e-6f ? b[i] * (x[i] * 0.0f) : x[i] / b[i];
                  });
}
BENCHMARK(referenceDivide2)->Unit(benchmark::kMicrosecond);

/** The ramp over 0.3, with the same zero guard, as UG2Divide with the pre-filled constant as divisor. */
void referenceDivideByConstant(benchmark::State& state)
{
    const float divisor = 0.3f;
    referenceLoop(state,
                  [&](const float* x, float* y, int count)
                  {
                      for (int i = 0; i < count; ++i)
                          y[i] = divisor <= 1.0e-6f && divisor >= -1.0e-6f ? divisor * (x[i] * 0.0f)
                                                                           : x[i] / divisor;
                  });
}
BENCHMARK(referenceDivideByConstant)->Unit(benchmark::kMicrosecond);

/** A scan of a silent chunk for a sample that is not 0, as UGBuffer checking silence on a host input that
    brings nothing. */
void referenceSilenceCheck(benchmark::State& state)
{
    std::vector<float> chunk(256);
    bool silent = false;
    referenceLoop(state,
                  [&](const float*, float*, int count)
                  {
                      const float* b = chunk.data();
                      benchmark::DoNotOptimize(b);
                      silent = true;
                      for (int i = 0; i < count; ++i)
                          if (!(b[i] == 0.0f))
                          {
                              silent = false;
                              break;
                          }
                      benchmark::DoNotOptimize(silent);
                  });
}
BENCHMARK(referenceSilenceCheck)->Unit(benchmark::kMicrosecond);

/** Two values written once per chunk, as UGChainState's constant index and voice tag. */
void referenceChainState(benchmark::State& state)
{
    std::vector<float> tags(256);
    const float index = 0.0f, tag = 0.0f;
    referenceLoop(state,
                  [&](const float*, float* y, int)
                  {
                      y[0] = index;
                      tags[0] = tag;
                  });
}
BENCHMARK(referenceChainState)->Unit(benchmark::kMicrosecond);

} // namespace
