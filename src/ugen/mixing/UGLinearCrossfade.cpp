#include "ugen/mixing/UGLinearCrossfade.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

UGLinearCrossfade::UGLinearCrossfade()
{
    numInputs = 3;
    numOutputs = 1;
}

std::unique_ptr<Module> UGLinearCrossfade::create()
{
    return std::make_unique<UGLinearCrossfade>();
}

void UGLinearCrossfade::declarePorts()
{
    for (int i = 0; i < 3; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

void UGLinearCrossfade::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        position = event.getFloat();
}

bool UGLinearCrossfade::prepare()
{
    for (int i = 0; i < 3; ++i)
        stride[i] = inputs[i].constant ? 0 : 1;

    if (inputs[0].silent && inputs[1].silent)
        outputs.markSilent(0);

    if (inputs[0].audioRate || inputs[1].audioRate || inputs[2].audioRate)
        outputs.markAudioRate(0);

    return true;
}

float UGLinearCrossfade::positionFor(float offset) const noexcept
{
    const float p = position + offset;

    if (p <= 0.0f)
        return 0.0f;

    return p >= 1.0f ? 1.0f : p;
}

void UGLinearCrossfade::copyOrFill(int k, int n) noexcept
{
    for (int i = 0; i < n; ++i, in[k] += stride[k])
        *out++ = *in[k];
}

void UGLinearCrossfade::render(int n)
{
    if (outputs[0].silent)
    {
        ++out;
        return;
    }

    if (!inputs[2].constant)
    {
        for (int i = 0; i < n; ++i)
        {
            const float p = positionFor(*in[2]);
            const float a = *in[0];
            *out++ = a + p * (*in[1] - a);

            for (int k = 0; k < 3; ++k)
                in[k] += stride[k];
        }

        return;
    }

    const float p = positionFor(*in[2]);

    if (inputs[0].silent)
    {
        for (int i = 0; i < n; ++i, in[1] += stride[1])
            *out++ = p * *in[1];
    }
    else if (inputs[1].silent)
    {
        for (int i = 0; i < n; ++i, in[0] += stride[0])
            *out++ = (1.0f - p) * *in[0];
    }
    else if (ugen::countsAsZero(p))
    {
        copyOrFill(0, n);
        in[1] += n * stride[1];
    }
    else if (ugen::countsAsOne(p))
    {
        copyOrFill(1, n);
        in[0] += n * stride[0];
    }
    else
    {
        for (int i = 0; i < n; ++i, in[0] += stride[0], in[1] += stride[1])
            *out++ = *in[0] + p * (*in[1] - *in[0]);
    }
}
