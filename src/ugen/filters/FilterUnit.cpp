/*
 * Prepares each chunk for the filters built on it: strides, control timing and the decision
 * whether a silent input has rung out. Filters call prepareChunk() first, then skipSilentChunk()
 * when rendering.
 */
#include "ugen/filters/FilterUnit.h"

#include "ugen/engine/UgEngineImpl.h"

FilterUnit::FilterUnit()
{
    numInputs = 3;
    numOutputs = 1;
}

void FilterUnit::declarePorts()
{
    inputs.bind(0, &in0);
    inputs.bind(1, &in1);
    inputs.bind(2, &in2);
    outputs.bind(0, &out);
}

void FilterUnit::handleEvent(const UgEvent& event)
{
    if (event.getType() != UgEvent::filterMode)
        return;

    mode = event.getInt();
    modeChanged();
}

bool FilterUnit::prepareChunk(int ringOutSamples) noexcept
{
    outputs.markAudioRate(0);
    // Makes the controls due at the first sample of the chunk.
    countdown = 0;
    controlInterval = engine->getControlInterval();
    stride0 = inputs[0].constant ? 0 : 1;
    stride1 = inputs[1].constant ? 0 : 1;
    stride2 = inputs[2].constant ? 0 : 1;
    silentOutput = false;

    if (inFeedbackLoop)
    {
        silentSamples = 0;
        return true;
    }

    if (!inputs[0].silent)
    {
        silentSamples = 0;
    }
    else if (silentSamples > ringOutSamples)
    {
        silentOutput = true;
        outputs.markSilent(0);
    }
    else
    {
        silentSamples += engine->getChunkLength();
    }

    return false;
}

bool FilterUnit::skipSilentChunk() noexcept
{
    if (!silentOutput)
        return false;

    ++out;
    return true;
}
