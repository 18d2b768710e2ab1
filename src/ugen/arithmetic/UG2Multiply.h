#pragma once

#include "ugen/arithmetic/BinaryArithmeticUnit.h"

/**
    Type 7: in0 x in1. With in1 unconnected the constant c (event type 12)
    takes its place.
*/
class UG2Multiply : public BinaryArithmeticUnit
{
public:
    static constexpr int typeId = 7;

    static std::unique_ptr<Module> create();

    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;

private:
    enum class Variant
    {
        none,
        silent,
        constant,
        copyIn0,
        copyIn1,
        scaleIn0,
        scaleIn1,
        general
    };

    float compute(float a, float b) const noexcept;

    Variant variant = Variant::none;
    float factor = 0.0f;
};
