#pragma once

#include "ugen/oscillators/UGPhasorBase.h"
#include "ugen/oscillators/UGPhasorRamp.h"

/**
    Type 16: a phase ramp in [0, 1) on output 0 at the frequency of input 0 in
    Hz (negative frequencies run like their magnitude), and the increment per
    sample (at most 0.5) on output 1.
*/
class UGPhasorHz : public UGPhasorBase
{
public:
    static constexpr int typeId = 16;

    UGPhasorHz() noexcept : UGPhasorBase(1, BlockCalls::no) {}
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void setSampleRate(float hz) override { ramp.setSampleRate(hz); }
    void handleEvent(const UgEvent&) override {}

    float getPhase() const noexcept { return ramp.phase; }
    float getIncrement() const noexcept { return ramp.increment; }

private:
    void follow(float frequency) noexcept
    {
        ramp.follow(frequency, [](float f) { return std::abs(f); });
    }

    enum class PerSample
    {
        varying,
        constantFirst,
        constantRest
    };

    PerSample perSample = PerSample::varying;
    UGPhasorRamp ramp;
    const float* in = nullptr;
    int stride = 0;
};
