#include "ugen/arithmetic/BinaryArithmeticUnit.h"

#include <cstring>

BinaryArithmeticUnit::BinaryArithmeticUnit()
{
    numInputs = 2;
    numOutputs = 1;
}

void BinaryArithmeticUnit::declarePorts()
{
    inputs.bind(0, &in0);
    inputs.bind(1, &in1);
    outputs.bind(0, &out);
}

void BinaryArithmeticUnit::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        c = event.getFloat();
}

void BinaryArithmeticUnit::takeStrides() noexcept
{
    stride0 = inputs[0].constant ? 0 : 1;
    stride1 = inputs[1].constant ? 0 : 1;
}

void BinaryArithmeticUnit::markOutput(bool silent, bool constant, bool audioRate) noexcept
{
    outputs.mark(0, silent, constant, audioRate);

    silentOutput = silent;
}

void BinaryArithmeticUnit::copyToOutput(const float*& input, int n) noexcept
{
    std::memcpy(out, input, sizeof(float) * static_cast<std::size_t>(n));
    out += n;
    input += n;
}
