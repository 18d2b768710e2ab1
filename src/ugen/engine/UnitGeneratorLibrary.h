#pragma once

#include "ugen/engine/UgEngine.h"

/**
    Conventions shared by the library's unit generators, and the registration
    of its types in an engine's factory map.

    A value counts as zero when its magnitude is at most 1e-6 and as one when
    it lies within 1e-6 of 1. Per-sample variants, used inside feedback loops,
    add 1e-8 where a class says so; block and constant variants add nothing.
*/
namespace ugen
{

constexpr float zeroThreshold = 1.0e-6f;
constexpr float denormalGuard = 1.0e-8f;

/** Both comparisons are always made (no branch between them), so that block loops over it vectorise. */
inline bool countsAsZero(float x) noexcept
{
    return (x <= zeroThreshold) & (x >= -zeroThreshold);
}

inline bool countsAsOne(float x) noexcept
{
    return countsAsZero(x - 1.0f);
}

} // namespace ugen

/** Registers the library's unit generators under their type ids. Setup only. */
void registerUnitGeneratorLibrary(UgEngine::Impl& engine);
