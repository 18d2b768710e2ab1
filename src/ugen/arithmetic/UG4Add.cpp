#include "ugen/arithmetic/UG4Add.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

UG4Add::UG4Add()
{
    numInputs = 4;
    numOutputs = 1;
}

std::unique_ptr<Module> UG4Add::create()
{
    return std::make_unique<UG4Add>();
}

void UG4Add::declarePorts()
{
    for (int i = 0; i < 4; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

bool UG4Add::prepare()
{
    bool silent = true, constant = true, audio = false;

    for (int i = 0; i < 4; ++i)
    {
        stride[i] = inputs[i].constant ? 0 : 1;
        silent = silent && inputs[i].silent;
        constant = constant && inputs[i].constant;
        audio = audio || inputs[i].audioRate;
    }
    outputs.mark(0, silent, constant, audio);

    variant = silent ? Variant::silent : (constant ? Variant::constant : Variant::sum);
    return true;
}

void UG4Add::render(int n)
{
    switch (variant)
    {
    case Variant::none:
    case Variant::silent:
        ++out;
        break;

    case Variant::constant:
        *out++ = in[0][0] + in[1][0] + in[2][0] + in[3][0];
        break;

    case Variant::sum:
        // Constant inputs have stride 0, so one loop serves every mix of constant
        // and block inputs.
        for (int i = 0; i < n; ++i)
        {
            *out++ = *in[0] + *in[1] + *in[2] + *in[3];

            for (int k = 0; k < 4; ++k)
                in[k] += stride[k];
        }
        break;
    }
}

void UG4Add::renderOne()
{
    const float sum = *in[0] + *in[1] + *in[2] + *in[3];

    for (int k = 0; k < 4; ++k)
        in[k] += stride[k];

    *out++ = sum + ugen::denormalGuard;
}
