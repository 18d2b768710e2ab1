#pragma once

#include "ugen/filters/FilterUnit.h"
#include "ugen/filters/FourPoleTables.h"

/**
    Type 24: a resonant four-pole filter of two cascaded state-variable
    sections, whose gains and dampings come from tables over normalised cutoff
    and resonance. in0 signal, in1 cutoff as a pitch (through the engine's
    pitch-to-frequency function), in2 resonance 0 to 1. The mode event picks: 0 low-pass, 1 high-pass, 2
   band-pass.

    A state that became NaN or infinite is cleared at the next block start; a
    silent input lets the filter ring out for 256 samples, then the output is
    silent and rendering stops.
*/
class UGDLFilter : public FilterUnit
{
public:
    static constexpr int typeId = 24;

    UGDLFilter();
    static std::unique_ptr<Module> create();

    bool beginBlock() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void reset() override;

    struct Coefficients
    {
        float gain, g1, k1, g2, k2;
    };

    /** The table read for a normalised frequency d and resonance q (both already limited). */
    static Coefficients lookUp(float d, float q, int mode) noexcept;

    float getGain() const noexcept { return gain; }
    Coefficients getCoefficients() const noexcept { return {gain, g1, k1, g2, k2}; }

private:
    enum class PerSample
    {
        zero,
        audioRate,
        constant,
        steady,
        controlRate
    };

    void modeChanged() noexcept override;
    void update(float frequency, float resonance) noexcept;
    float kernel(float x) noexcept;
    /** Which state of each section feeds on: 0 low, 1 high, 2 band. */
    int tapIndex() const noexcept { return tap1 == &high1 ? 1 : (tap1 == &band1 ? 2 : 0); }
    template <int Tap>
    void renderSteady(int n) noexcept;
    template <int Tap, bool ConstantResonance>
    void renderAudioRate(int n) noexcept;
    template <bool ConstantResonance>
    void renderAudioRate(int n) noexcept;
    void renderSteady(int n) noexcept;
    void sample() noexcept
    {
        *out++ = kernel(*in0);
        in0 += stride0;
    }

    float gain = 0.0f;
    float g1 = 0.0f, k1 = 0.0f, g2 = 0.0f, k2 = 0.0f;
    float prevIn1 = 0.0f, prevIn2 = 0.0f;
    float low1 = 0.0f, band1 = 0.0f, high1 = 0.0f;
    float* tap1 = &low1;
    float low2 = 0.0f, band2 = 0.0f, high2 = 0.0f;
    float* outTap = &low2;
    // Out of range, so that the first update always computes.
    float lastNormFreq = -1.0f, lastResonance = -1.0f;
    bool rendered = true;
    PerSample perSample = PerSample::controlRate;
};
