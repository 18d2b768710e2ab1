#pragma once

#include "ugen/arithmetic/LaneSelect.h"
#include "ugen/engine/Module.h"
#include "ugen/oscillators/BandLimitedTables.h"

#include <cmath>

/**
    Type 35: the library's audio oscillator. Waveforms (event 29): 0 falling
    sawtooth, 1 sine (also any other value), 2 pulse with the width of input 2,
    3 triangle. Input 0 is the pitch, input 1 a hard-sync input that takes
    output 1 of a master oscillator: 0 where the master did not wrap, else the
    time since its wrap in samples plus 1e-20.

    The discontinuities of the sawtooth and the pulse and the corners of the
    triangle are band-limited by adding tabulated corrections into a buffer,
    which delays these three waveforms by 4 samples; the sine is written
    directly. A waveform event or a new sample rate restarts the waveform.
*/
class UGSuperOsc : public Module
{
public:
    static constexpr int typeId = 35;

    enum Waveform
    {
        sawtooth = 0,
        sine = 1,
        pulse = 2,
        triangle = 3
    };

    static constexpr float syncOffset = 1.0e-20f;

    UGSuperOsc();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void setSampleRate(float hz) override;
    void handleEvent(const UgEvent& event) override;

    /** The sine polynomial for a phase in [0, 1); inline and without branches, so that loops over it
        vectorise. */
    static float sineOf(float phase) noexcept
    {
        const float h = ugen::selectLane(phase <= 0.5f, phase, phase - 1.0f);
        const float l = std::abs(h);
        return (l - 0.5f) * (l - 0.924933f) * (l + 0.424933f) * (l * (l + 1.05802f) + 0.436501f) *
               (l * (l - 2.05802f) + 1.21551f) * 60.2522f * h;
    }
    /** A pulse width mirrored into [increment, 1 - increment]. */
    static float foldWidth(float width, float increment) noexcept;

    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }

private:
    static constexpr int correctionLength = 256 + BandLimitedTables::taps;

    void updateIncrement(float pitch) noexcept;
    void addStepAtPhase(float amplitude, float tablePhase) noexcept;
    void addRampAtPhase(float amplitude, float tablePhase) noexcept;
    float readWidth() const noexcept { return foldWidth(*width, increment); }
    /** Where a restart runs: a block variant reads the pulse width, the per-sample one starts at 0.5. */
    enum class RestartIn
    {
        block,
        perSample
    };

    void restart(RestartIn where) noexcept;

    /** False for the buffered waveforms (sawtooth, pulse, triangle), true for the rest. */
    bool writesDirectly() const noexcept;
    template <int Wave, bool Sync>
    void renderBlock(int n) noexcept;
    template <int Wave, bool Sync>
    void tick() noexcept;
    void emit(float value, float syncOut) noexcept;
    void renderFreeSine(int n) noexcept;
    /** n samples with the state in locals, synced where Sync is set and the sync input says so. */
    template <int Wave, bool Sync>
    void renderRun(int n) noexcept;

    const float* pitch = nullptr;
    const float* sync = nullptr;
    const float* width = nullptr;
    float* out = nullptr;
    float* syncOutput = nullptr;
    int pitchStride = 0, syncStride = 0, widthStride = 0;
    using Variant = void (UGSuperOsc::*)(int);
    using PerSample = void (UGSuperOsc::*)();
    Variant blockVariant = nullptr;
    PerSample perSampleVariant = nullptr;
    float phase = 0.0f;
    float correction[correctionLength] = {};
    int writeIndex = 0;
    bool restartPending = true;
    bool edgeState = false;
    float edgePosition = 0.5f;
    float level = 0.5f;
    bool pitchConstant = false;
    bool pitchAudioRate = false;
    int waveform = sawtooth;
    float lastPitch = -9999.999f;
    float increment = 1.0e-6f;
    float sampleRate = 44100.0f;
    const BandLimitedTables& tables;
};
