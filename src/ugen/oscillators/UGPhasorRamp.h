#pragma once

#include <algorithm>
#include <cmath>

/**
    The rising phase of the Hz and tuned phasors: the phase in [0, 1), the
    increment per sample (at most 0.5) and the cache that spares the rate
    conversion while the controlling input stays within 0.00004 of the value
    that last set the increment. A plain value member of its unit generator;
    audio thread only, never allocates.
*/
class UGPhasorRamp
{
public:
    explicit UGPhasorRamp(float startPhase = 0.0f) noexcept : phase(startPhase) {}

    /** Forgets the cached increment: the next follow() converts again. */
    void setSampleRate(float hz) noexcept
    {
        lastControl = -100.0f;
        inverseSampleRate = 1.0f / hz;
    }

    /** Sets the increment from a control value through toHz, unless the control barely moved. */
    template <typename ToHz>
    void follow(float control, ToHz&& toHz) noexcept
    {
        if (std::abs(lastControl - control) <= 0.00004f)
            return;

        lastControl = control;
        increment = std::min(0.5f, toHz(control) * inverseSampleRate);
    }

    /** One step on, wrapped once. */
    void advance() noexcept
    {
        phase += increment;

        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    /** Writes n samples of the ramp at the current increment, then stands where the next chunk starts. */
    void writeRuns(float*& out, int n) noexcept;

    float phase;
    float increment = 0.0f;

private:
    float lastControl = -100.0f;
    float inverseSampleRate = 0.0f;
};
