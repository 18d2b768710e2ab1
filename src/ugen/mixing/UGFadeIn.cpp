#include "ugen/mixing/UGFadeIn.h"

#include "ugen/engine/UgEngineImpl.h"

UGFadeIn::UGFadeIn()
{
    numInputs = 1;
    numOutputs = 1;
}

std::unique_ptr<Module> UGFadeIn::create()
{
    return std::make_unique<UGFadeIn>();
}

void UGFadeIn::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

void UGFadeIn::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::attackTime)
        fadeMs = event.getFloat();
    else if (event.getType() == UgEvent::gate && event.getBool())
        fadeState = fading;
}

bool UGFadeIn::prepare()
{
    stride = inputs[0].constant ? 0 : 1;

    if (fadeState == closed)
        outputs.markSilent(0);

    const float sr = engine->getSampleRate();
    step = fadeMs > 0.0f ? 1.0f / (sr * (fadeMs / 1000.0f)) : 1.0f;
    return true;
}

void UGFadeIn::render(int n)
{
    if (outputs[0].silent)
    {
        ++out;
        return;
    }

    if (fadeState == open)
    {
        for (int i = 0; i < n; ++i, in += stride)
            *out++ = *in;

        return;
    }

    for (int i = 0; i < n; ++i, in += stride)
    {
        if (fadeState == fading)
        {
            level += step;

            if (level >= 1.0f)
            {
                level = 1.0f;
                fadeState = open;
            }

            *out++ = level * *in;
        }
        else
        {
            *out++ = fadeState == open ? *in : 0.0f;
        }
    }
}
