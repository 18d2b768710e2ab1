#pragma once

#include "ugen/arithmetic/LaneSelect.h"
#include "ugen/engine/Module.h"

#include <cmath>
#include <cstdint>

/**
    Type 23: the floored remainder of the input by the modulus of event 12
    (1 by default): the result lies between 0 and the modulus, a modulus of 0
    passes the input unchanged.
*/
class UGWrap : public Module
{
public:
    static constexpr int typeId = 23;

    UGWrap();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;

    /** x modulo m with the sign of m; x itself where m is 0. Inline, so that the block loop vectorises. */
    static float wrap(float x, float m) noexcept { return m == 0.0f ? x : wrapBy(x, m); }

    /** wrap() for a modulus other than 0, without branches: both candidates are computed and one taken. */
    static float wrapBy(float x, float m) noexcept
    {
        const float q = truncate(x / m);
        const float r = x - m * q;
        return ugen::selectLane(m * x < 0.0f, r + m, r);
    }

    /**
        std::trunc without its library call: below 2^23 a float converts to an int and back exactly,
        and from there on every float is whole already (as are infinities; a NaN passes through).
        The sign is copied back, so that -0.3 still gives -0. What is converted is held within the
        int's range in any case, so that the conversion can run for every lane of a vector.
    */
    static float truncate(float q) noexcept
    {
        const bool small = std::abs(q) < 8388608.0f;
        const float converted =
            static_cast<float>(static_cast<std::int32_t>(ugen::selectLane(small, q, 0.0f)));
        return std::copysign(ugen::selectLane(small, converted, q), q);
    }

private:
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
    float modulus = 1.0f;
    bool silentOutput = false, constantOutput = false;
};
