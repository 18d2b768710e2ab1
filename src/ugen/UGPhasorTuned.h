#pragma once

#include "ugen/Module.h"

/**
    Type 17: a phase ramp at the pitch of input 0 (through the engine's
    pitch-to-frequency function), hard-synced by input 1: whenever the sync
    signal falls from one sample to the next the phase restarts at the sync
    value. Output 1 carries the increment. Starts, and resets, at phase 0.5.
*/
class UGPhasorTuned : public Module
{
public:
    UGPhasorTuned();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void setSampleRate(float hz) override;
    void handleEvent(const UgEvent&) override {}
    void reset() override { phase = 0.5f; }

    float getPhase() const noexcept { return phase; }

private:
    void updateIncrement(float pitch) noexcept;
    void advance() noexcept
    {
        phase += increment;

        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    bool firstSample = true;
    float phase = 0.5f;
    const float* pitch = nullptr;
    const float* sync = nullptr;
    float* outPhase = nullptr;
    float* outIncrement = nullptr;
    int pitchStride = 0, syncStride = 0;
    float lastPitch = -100.0f;
    float lastSync = 0.0f;
    float inverseSampleRate = 0.0f;
    float increment = 0.0f;
};
