#pragma once

#include "ugen/arithmetic/BinaryArithmeticUnit.h"

/**
    Type 11: in0 + in1. With in1 unconnected the constant c (event type 12)
    takes its place.
*/
class UG2Add : public BinaryArithmeticUnit
{
public:
    static constexpr int typeId = 11;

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
        sum,
        sumConstant
    };

    Variant variant = Variant::none;
    bool in1Connected = false;
};
