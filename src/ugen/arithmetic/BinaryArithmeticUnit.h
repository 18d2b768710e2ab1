#pragma once

#include "ugen/engine/Module.h"

/**
    What the two-input arithmetic units share: two inputs and one output, a
    constant c (event type 12) that stands for an unconnected operand, the
    strides that let one loop serve block and constant inputs, and the way the
    output's nature is reported to the chain. Each unit keeps its own rules for
    when the result is silent or constant and its own block paths, since those
    differ by operation.
*/
class BinaryArithmeticUnit : public Module
{
public:
    BinaryArithmeticUnit();

    void declarePorts() override;
    void handleEvent(const UgEvent& event) override;

protected:
    /** Which operand, if any, the constant c stands for. */
    enum class Case
    {
        bothConnected,
        constantFirst,
        constantSecond
    };

    /** Sets each stride to 0 for a constant input and 1 for a block input. */
    void takeStrides() noexcept;

    /** Marks the output for the chain and remembers whether it is silent. */
    void markOutput(bool silent, bool constant, bool audioRate) noexcept;

    /** Copies n samples of one input to the output and moves both on. */
    void copyToOutput(const float*& input, int n) noexcept;

    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float c = 0.0f;
    int stride0 = 0, stride1 = 0;
    float* out = nullptr;
    bool silentOutput = false;
    Case operands = Case::bothConnected;
};
