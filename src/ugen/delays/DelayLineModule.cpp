/*
 * Holds the setup common to the delay lines: port binding, the stored delay settings and the
 * ring's sizing. A derived prepare() calls beginChunk() before its own work.
 */
#include "ugen/delays/DelayLineModule.h"

#include "ugen/engine/UgEngineImpl.h"

DelayLineModule::DelayLineModule(int inputs)
{
    numInputs = inputs;
    numOutputs = 1;
    wantsSampleRate = true;
}

void DelayLineModule::declarePorts()
{
    inputs.bind(0, &in0);
    inputs.bind(1, &in1);
    outputs.bind(0, &out);
}

void DelayLineModule::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        delayMs = event.getFloat();
}

// The value is only stored here; the ring takes its new size at the next setSampleRate() or
// allocate().
void DelayLineModule::setParameter(const ModuleParameter& parameter)
{
    if (parameter.index == 0)
        maxDelayMs = static_cast<float>(parameter.value);
}

void DelayLineModule::setSampleRate(float hz)
{
    samplesPerMs = engine->getSampleRate() / 1000.0f;
    ring.resize(maxDelayMs, hz);
}

void DelayLineModule::beginChunk()
{
    stride0 = inputs[0].constant ? 0 : 1;
    stride1 = inputs[1].constant ? 0 : 1;
    ring.beginChunk();
    outputs.markAudioRate(0);
}
