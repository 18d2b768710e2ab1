#include "ugen/delays/EchoModule.h"

#include "ugen/engine/UgEngineImpl.h"

EchoModule::EchoModule()
{
    numInputs = 3;
    numOutputs = 1;
    wantsSampleRate = true;
}

std::unique_ptr<Module> EchoModule::create()
{
    return std::make_unique<EchoModule>();
}

void EchoModule::declarePorts()
{
    inputs.bind(0, &in0);
    inputs.bind(1, &in1);
    inputs.bind(2, &in2);
    outputs.bind(0, &out);
}

void EchoModule::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        delayMs = event.getFloat();
}

void EchoModule::setParameter(const ModuleParameter& parameter)
{
    if (parameter.index == 0)
        maxDelayMs = static_cast<float>(parameter.value);
}

void EchoModule::setSampleRate(float hz)
{
    samplesPerMs = engine->getSampleRate() / 1000.0f;
    ring.resize(maxDelayMs, hz);
}

bool EchoModule::prepare()
{
    stride0 = inputs[0].constant ? 0 : 1;
    stride1 = inputs[1].constant ? 0 : 1;
    stride2 = inputs[2].constant ? 0 : 1;
    ring.beginChunk();
    outputs.markAudioRate(0);

    if (!inputs[0].silent)
        ring.markUsed();

    silentOutput = !ring.hasBuffer() || ring.isClear();

    if (silentOutput)
        outputs.markSilent(0);

    return true;
}

void EchoModule::render(int n)
{
    if (silentOutput)
    {
        ++out;
        return;
    }

    if (inputs[1].constant && inputs[2].constant)
    {
        const float g = *in2;
        const float d = (*in1 + delayMs) * samplesPerMs;

        for (int i = 0; i < n; ++i, in0 += stride0)
            *out++ = step(*in0, d, g);

        return;
    }

    for (int i = 0; i < n; ++i, in0 += stride0, in1 += stride1, in2 += stride2)
        *out++ = step(*in0, (*in1 + delayMs) * samplesPerMs, *in2);
}
