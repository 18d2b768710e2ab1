#pragma once

#include "ugen/Module.h"

/**
    Type 16: a phase ramp in [0, 1) on output 0 at the frequency of input 0 in
    Hz (negative frequencies run like their magnitude), and the increment per
    sample (at most 0.5) on output 1.
*/
class UGPhasorHz : public Module
{
public:
    UGPhasorHz();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void setSampleRate(float hz) override;
    void handleEvent(const UgEvent&) override {}

    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }

private:
    void updateIncrement(float frequency) noexcept;

    enum class PerSample
    {
        varying,
        constantFirst,
        constantRest
    };

    PerSample perSample = PerSample::varying;
    float phase = 0.0f;
    float increment = 0.0f;
    const float* in = nullptr;
    float* outPhase = nullptr;
    float* outIncrement = nullptr;
    int stride = 0;
    float lastFrequency = -100.0f;
    float inverseSampleRate = 0.0f;
};
