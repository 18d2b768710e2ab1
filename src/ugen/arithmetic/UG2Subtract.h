#pragma once

#include "ugen/arithmetic/BinaryArithmeticUnit.h"

/**
    Type 13: in0 - in1. The constant c (event type 12) stands for in0 when in0 is
    unconnected, else for in1 when in1 is unconnected.
*/
class UG2Subtract : public BinaryArithmeticUnit
{
public:
    static constexpr int typeId = 13;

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
};
