/*
 * Reads a table between its samples. A position is split into index and fraction; interior
 * positions go straight to the Hermite curve, and those near an end first have their four taps
 * wrapped or marked as outside by tapsFor().
 */
#include "ugen/delays/CubicReader.h"

namespace
{
struct Taps
{
    int xm1, x0, x1, x2;
    bool m1Valid, x0Valid, x1Valid, x2Valid;
};

// For a length of 4 and x = 3.5, wrap gives the taps 2, 3, 0, 1, while clamp keeps 2 and 3 and
// marks 4 and 5 invalid.
Taps tapsFor(const CubicReader& r, int i, CubicEnds ends) noexcept
{
    Taps t{i - 1, i, i + 1, i + 2, true, true, true, true};

    if (ends == CubicEnds::wrap)
    {
        // Positions past the end (a negative delay) come back into the table first.
        if (i >= r.length)
        {
            i %= r.length;
            t = {i - 1, i, i + 1, i + 2, true, true, true, true};
        }

        if (i >= r.fastLimit)
        {
            if (t.x0 >= r.length)
                t.x0 %= r.length;

            if (t.x1 >= r.length)
                t.x1 %= r.length;

            if (t.x2 >= r.length)
                t.x2 %= r.length;
        }

        // Only index 0 gets here, and its left neighbour becomes the last sample, length - 1.
        if (t.xm1 < 0)
            t.xm1 = r.length - ((1 - i) % r.length);

        return t;
    }

    t.x0Valid = t.x0 < r.length;
    t.x1Valid = t.x1 < r.length;
    t.x2Valid = t.x2 < r.length;
    t.m1Valid = t.xm1 >= 0;
    return t;
}

float read(const float* table, int index, bool valid) noexcept
{
    // An invalid index is never used to access the table.
    return valid ? table[index] : 0.0f;
}

float interpolate(const CubicReader& r, const float* table, float x, CubicEnds ends) noexcept
{
    const int i = static_cast<int>(x);
    const float t = x - static_cast<float>(i);

    // From 1 to length - 3 all four taps lie inside the table.
    if (i >= 1 && i < r.fastLimit)
        return cubicHermite(table[i - 1], table[i], table[i + 1], table[i + 2], t);

    const auto k = tapsFor(r, i, ends);
    return cubicHermite(read(table, k.xm1, k.m1Valid), read(table, k.x0, k.x0Valid),
                        read(table, k.x1, k.x1Valid), read(table, k.x2, k.x2Valid), t);
}
} // namespace

float interpolateCubicWrap(const CubicReader& reader, float x) noexcept
{
    return interpolate(reader, reader.table, x, CubicEnds::wrap);
}

float interpolateCubicClamp(const CubicReader& reader, float x) noexcept
{
    return interpolate(reader, reader.table, x, CubicEnds::clamp);
}

void interpolateCubicStereo(const CubicReader& reader, float x, float& out1, float& out2,
                            CubicEnds ends) noexcept
{
    out1 = interpolate(reader, reader.table, x, ends);
    out2 = interpolate(reader, reader.table2, x, ends);
}
