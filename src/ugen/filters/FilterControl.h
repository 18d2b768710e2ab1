#pragma once

/**
    The control scheme the library's filters share: cutoff smoothing by a slew
    step and the recurring test of whether a coefficient's controlling value
    moved enough to recompute.
*/
namespace filtercontrol
{

constexpr float defaultSlewRate = 0.0085f;

/** Moves s toward v by at most r when v is less than 1 away, else by r of the distance. */
inline float slew(float s, float v, float r) noexcept
{
    const float diff = v - s;
    const float magnitude = diff < 0.0f ? -diff : diff;
    float factor = r;

    if (magnitude > 0.0f && r / magnitude > r)
        factor = r / magnitude < 1.0f ? r / magnitude : 1.0f;

    return s + factor * diff + 1.0e-8f;
}

inline bool moved(float a, float b) noexcept
{
    const float d = a - b;
    return d > 0.00004f || d < -0.00004f;
}

} // namespace filtercontrol
