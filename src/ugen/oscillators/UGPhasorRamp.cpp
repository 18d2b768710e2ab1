#include "ugen/oscillators/UGPhasorRamp.h"

void UGPhasorRamp::writeRuns(float*& out, int n) noexcept
{
    if (phase + increment * static_cast<float>(n) < 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            *out++ = phase;
            phase += increment;
        }

        if (phase >= 1.0f)
            phase -= 1.0f;

        return;
    }

    // Runs between wraps, each value computed from the run's start so that error does not pile up.
    for (int left = n; left > 0;)
    {
        int k = static_cast<int>((1.0f - phase) / increment);

        if (phase + increment * static_cast<float>(k) < 1.0f)
            ++k;

        k = std::min(std::max(k, 1), left);

        for (int i = 0; i < k; ++i)
            *out++ = phase + increment * static_cast<float>(i);

        phase = phase + increment * static_cast<float>(k);

        if (phase >= 1.0f)
            phase -= 1.0f;

        left -= k;
    }
}
