#pragma once

#include <cstdint>
#include <cstring>

namespace ugen
{

/**
    a where c holds, else b, through a bit mask rather than a conditional. With floating-point traps
    left possible the compiler keeps a float `c ? a : b` whose operands it would have to compute
    anyway as a branch, which no loop around it turns into vector code; this form vectorises. Both
    operands are always computed, so each must be harmless to compute for every input.
*/
inline float selectLane(bool c, float a, float b) noexcept
{
    std::int32_t bitsA = 0, bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof(float));
    std::memcpy(&bitsB, &b, sizeof(float));
    const std::int32_t mask = -static_cast<std::int32_t>(c);
    const std::int32_t bits = (bitsA & mask) | (bitsB & ~mask);
    float y = 0.0f;
    std::memcpy(&y, &bits, sizeof(float));
    return y;
}

/** Whether x is neither +0 nor -0 (a NaN counts), as an integer that can be or-ed over a group. */
inline std::uint32_t nonZeroBits(float x) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(float));
    return bits & 0x7fffffffu;
}

} // namespace ugen
