#pragma once

/**
    A float table (or two of equal length) read at fractional positions with
    4-point, third-order Hermite interpolation. The reader does not own the
    tables. The wrapped forms take indices modulo the length and need a length
    of at least 2; the clamped forms read every sample outside [0, length) as 0
    and need 0 <= x < length. Plain value type, any thread.
*/
struct CubicReader
{
    void clear() noexcept
    {
        length = 0;
        table = nullptr;
        table2 = nullptr;
    }

    void init(int numSamples, float* samples, float* samples2) noexcept
    {
        length = numSamples;
        fastLimit = numSamples - 2;
        table = samples;
        table2 = samples2;
    }

    int length = 0;
    int fastLimit = -2;
    float* table = nullptr;
    float* table2 = nullptr;
};

/** The 4-point, third-order Hermite curve through xm1, x0, x1, x2 at t in [0, 1) between x0 and x1. */
inline float cubicHermite(float xm1, float x0, float x1, float x2, float t) noexcept
{
    const float c1 = (x1 - xm1) * 0.5f;
    const float c3 = (x0 - x1) * 1.5f + (x2 - xm1) * 0.5f;
    const float c2 = c1 + (xm1 - x0) - c3;
    return x0 + t * (c1 + t * (t * c3 + c2));
}

/** How the stereo read treats the table's ends. */
enum class CubicEnds
{
    clamp,
    wrap
};

/** The table at x >= 0 (any x below 2^31), indices modulo the length. */
float interpolateCubicWrap(const CubicReader& reader, float x) noexcept;

/** The table at 0 <= x < length, samples outside the table read as 0. */
float interpolateCubicClamp(const CubicReader& reader, float x) noexcept;

/** Both tables at the same position, into out1 and out2. */
void interpolateCubicStereo(const CubicReader& reader, float x, float& out1, float& out2,
                            CubicEnds ends) noexcept;
