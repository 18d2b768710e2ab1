#include "ugen/oscillators/UGPhasorRamp.h"

void UGPhasorRamp::writeRuns(float*& cursor, int n) noexcept
{
    // The phase, the increment and the cursor in locals: as members every store to the output could
    // change them, which costs a load and a store of each per sample.
    float* out = cursor;
    float p = phase;
    const float inc = increment;

    if (p + inc * static_cast<float>(n) < 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            out[i] = p;
            p += inc;
        }

        if (p >= 1.0f)
            p -= 1.0f;

        phase = p;
        cursor = out + n;
        return;
    }

    // Runs between wraps, each value computed from the run's start so that error does not pile up.
    for (int left = n; left > 0;)
    {
        int k = static_cast<int>((1.0f - p) / inc);

        if (p + inc * static_cast<float>(k) < 1.0f)
            ++k;

        k = std::min(std::max(k, 1), left);

        for (int i = 0; i < k; ++i)
            out[i] = p + inc * static_cast<float>(i);

        out += k;
        p = p + inc * static_cast<float>(k);

        if (p >= 1.0f)
            p -= 1.0f;

        left -= k;
    }

    phase = p;
    cursor = out;
}
