#pragma once

#include "ugen/filters/FilterUnit.h"

/**
    Type 34: a light filter: first-order low-pass (type 0) or high-pass (1 and
    any other first-order type) by the bilinear transform, or a normalised
    two-zero notch (type 3) whose depth is in2. in0 signal, in1 cutoff as a
    pitch. The mode event sets the type and restarts from zero state.
*/
class UGGenFilter : public FilterUnit
{
public:
    static constexpr int typeId = 34;

    static std::unique_ptr<Module> create();

    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void reset() override;

    struct Coefficients
    {
        float a0, a1, a2;
    };

    Coefficients getCoefficients() const noexcept { return {a0, a1, a2}; }

private:
    enum class PerSample
    {
        audioRate,
        constant,
        steady,
        controlRate
    };

    void modeChanged() noexcept override;
    void updateFirstOrder(float frequency) noexcept;
    void updateNotch(float frequency, float depth) noexcept;
    void update() noexcept;
    float firstOrder(float x) noexcept;
    float notch(float x) noexcept;
    template <bool Notch>
    void renderSteady(int n) noexcept;
    template <bool Notch>
    void renderAudioRate(int n) noexcept;
    void sample() noexcept
    {
        *out++ = notchInstalled ? notch(*in0) : firstOrder(*in0);
        in0 += stride0;
    }

    float depth = 0.0f, depthRate = 0.0085f;
    bool notchInstalled = false;
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
    PerSample perSample = PerSample::controlRate;
    float lastOmega = 0.0f;
};
