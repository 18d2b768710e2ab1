#include "ugen/arithmetic/UGSelectIn.h"

UGSelectIn::UGSelectIn()
{
    numInputs = 3;
    numOutputs = 1;
}

std::unique_ptr<Module> UGSelectIn::create()
{
    return std::make_unique<UGSelectIn>();
}

void UGSelectIn::declarePorts()
{
    for (int i = 0; i < 3; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

void UGSelectIn::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        alternative = event.getFloat();
}

bool UGSelectIn::prepare()
{
    for (int i = 0; i < 3; ++i)
        stride[i] = inputs[i].constant ? 0 : 1;

    secondConnected = inputs.isConnected(1);
    silentOutput = inputs[0].silent && inputs[1].silent && secondConnected;
    constantOutput = !silentOutput && inputs[0].constant && inputs[1].constant && inputs[2].constant;
    outputs.mark(0, silentOutput, constantOutput, inputs[0].audioRate || inputs[1].audioRate);

    return true;
}

void UGSelectIn::render(int n)
{
    if (silentOutput)
    {
        ++out;
        return;
    }

    if (constantOutput)
    {
        *out++ = pick(*in[0], *in[1], *in[2]);
        return;
    }

    if (inputs[2].constant)
    {
        if (*in[2] < 0.5f || secondConnected)
        {
            const int k = *in[2] < 0.5f ? 0 : 1;

            for (int i = 0; i < n; ++i, in[k] += stride[k])
                *out++ = *in[k];
        }
        else
        {
            for (int i = 0; i < n; ++i)
                *out++ = alternative;
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        *out++ = pick(*in[0], *in[1], *in[2]);

        for (int k = 0; k < 3; ++k)
            in[k] += stride[k];
    }
}
