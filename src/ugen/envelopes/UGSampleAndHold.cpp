/*
 * Copies the signal into a held value at each upward crossing of the threshold and outputs that
 * value in between. prepare() sets the strides and decides whether one sample can stand for the
 * chunk; render() and renderOne() then apply the same crossing test, sharing the held value and
 * the last trigger sample, so a crossing between two chunks is found as well.
 */
#include "ugen/envelopes/UGSampleAndHold.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

UGSampleAndHold::UGSampleAndHold()
{
    numInputs = 2;
    numOutputs = 1;
}

std::unique_ptr<Module> UGSampleAndHold::create()
{
    return std::make_unique<UGSampleAndHold>();
}

void UGSampleAndHold::declarePorts()
{
    inputs.bind(0, &signal);
    inputs.bind(1, &trigger);
    outputs.bind(0, &out);
}

void UGSampleAndHold::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        threshold = event.getFloat();
}

void UGSampleAndHold::release()
{
    // With lastTrigger at 0 and a threshold of 0, the first positive trigger sample counts as a
    // crossing.
    held = 0.0f;
    lastTrigger = 0.0f;
}

bool UGSampleAndHold::prepare()
{
    const auto& s = inputs[0];
    const auto& t = inputs[1];
    // A constant input supplies a single value, so its cursor must stay where it is.
    signalStride = s.constant ? 0 : 1;
    triggerStride = t.constant ? 0 : 1;
    silentOutput = constantOutput = false;

    // A constant trigger is taken as having no crossing, so the held value stands for the whole
    // chunk.
    if (t.constant)
    {
        constantOutput = true;
        outputs.markConstant(0);

        if (ugen::countsAsZero(held))
        {
            silentOutput = true;
            outputs.markSilent(0);
        }
    }
    else if (s.silent && ugen::countsAsZero(held))
    {
        silentOutput = true;
        outputs.markSilent(0);
    }

    if (t.audioRate && !s.constant)
        outputs.markAudioRate(0);

    return true;
}

void UGSampleAndHold::render(int n)
{
    if (silentOutput)
    {
        ++out;
        return;
    }

    if (constantOutput)
    {
        *out++ = held;
        return;
    }

    // renderOne()'s step with the state in locals: through the members every store to the output
    // could alias them, which forces a load and a store of each per sample.
    const float level = threshold;
    float h = held;
    float last = lastTrigger;
    const float* x = signal;
    const float* t = trigger;
    const int xStride = signalStride, tStride = triggerStride;
    float* y = out;

    for (int i = 0; i < n; ++i)
    {
        const float now = *t;

        // With a threshold of 0.5, going from 0.5 to 0.6 takes a sample, while 0.6 to 0.7 does
        // not, since the trigger was already above.
        if (last <= level && level < now)
            h = *x;

        y[i] = h;
        last = now;
        x += xStride;
        t += tStride;
    }

    held = h;
    lastTrigger = last;
    signal = x;
    trigger = t;
    out = y + n;
}

// Uses the strides from prepare() but not its silent and constant shortcuts.
void UGSampleAndHold::renderOne()
{
    const float t = *trigger;

    if (lastTrigger <= threshold && threshold < t)
        held = *signal;

    *out++ = held;
    lastTrigger = t;
    signal += signalStride;
    trigger += triggerStride;
}
