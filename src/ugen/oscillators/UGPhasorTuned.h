#pragma once

#include "ugen/oscillators/UGPhasorBase.h"
#include "ugen/oscillators/UGPhasorRamp.h"

/**
    Type 17: a phase ramp at the pitch of input 0 (through the engine's
    pitch-to-frequency function), hard-synced by input 1: whenever the sync
    signal falls from one sample to the next the phase restarts at the sync
    value. A sync input that is constant in a chunk is not examined. Output 1
    carries the increment. Starts, and resets, at phase 0.5.
*/
class UGPhasorTuned : public UGPhasorBase
{
public:
    static constexpr int typeId = 17;

    UGPhasorTuned() noexcept : UGPhasorBase(2, BlockCalls::yes) {}
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void setSampleRate(float hz) override { ramp.setSampleRate(hz); }
    void handleEvent(const UgEvent&) override {}
    void reset() override { ramp.phase = startPhase; }

    float getPhase() const noexcept { return ramp.phase; }
    float getIncrement() const noexcept { return ramp.increment; }

private:
    static constexpr float startPhase = 0.5f;

    void follow(float pitch) noexcept;
    /** The phase to write for sync sample s: s itself when the sync signal fell. */
    float syncTo(float s) noexcept
    {
        if (lastSync > s)
            ramp.phase = s;

        lastSync = s;
        return ramp.phase;
    }

    bool firstSample = true;
    UGPhasorRamp ramp{startPhase};
    const float* pitch = nullptr;
    const float* sync = nullptr;
    int pitchStride = 0, syncStride = 0;
    float lastSync = 0.0f;
};
