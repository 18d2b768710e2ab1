/*
 * Glides a control value in a straight line to its latest target. Events store the target and
 * times and derive the direction and distance from the current value; prepare() turns these into a
 * step per sample, and render() adds that step until the target is reached. A restart is flagged
 * by reset(), read by prepare() and cleared in render(), so the two must run in that order.
 */
#include "ugen/envelopes/UGInertiaV.h"

#include "ugen/engine/UgEngineImpl.h"
#include "ugen/engine/UnitGeneratorLibrary.h"

UGInertiaV::UGInertiaV()
{
    numOutputs = 1;
}

std::unique_ptr<Module> UGInertiaV::create()
{
    return std::make_unique<UGInertiaV>();
}

void UGInertiaV::declarePorts()
{
    outputs.bind(0, &out);
}

void UGInertiaV::handleEvent(const UgEvent& event)
{
    switch (event.getType())
    {
    case UgEvent::setConstant:
        target = event.getFloat();
        break;
    case UgEvent::riseTime:
        riseMs = event.getFloat();
        break;
    case UgEvent::fallTime:
        fallMs = event.getFloat();
        break;
    case UgEvent::timeMode:
        timeMode = event.getInt();
        break;

    case UgEvent::jumpOnReset:
        jumpAtStart = event.getBool();
        return;

    default:
        return;
    }

    // Runs after a change of time as well as of target, so a change in mid-glide measures the
    // distance that is left.
    glideState = target > current ? rising : (target < current ? falling : resting);
    distance = target - current;
}

bool UGInertiaV::prepare()
{
    // The first start jumps to the target even when jumpAtStart is off.
    if (glideState == resting || (restart && (jumpAtStart || firstStart)))
    {
        outputs.markConstant(0);
        current = target;

        if (ugen::countsAsZero(target))
            outputs.markSilent(0);
    }

    const float time = target > current ? riseMs : fallMs;
    const float sr = engine->getSampleRate();

    if (ugen::countsAsZero(time))
        step = distance;
    else if (timeMode == 0)
        step = distance / (sr / 1000.0f * time);
    else
        step = (1.0f / (time * distance / 1000.0f)) / sr;

    return true;
}

void UGInertiaV::render(int n)
{
    if (restart)
    {
        if (jumpAtStart || firstStart)
        {
            current = target;
            glideState = resting;
        }

        firstStart = restart = false;
    }

    if (outputs[0].silent)
    {
        ++out;
        return;
    }

    if (outputs[0].constant)
    {
        *out++ = current;
        return;
    }

    // The glide in locals until it rests; the rest of the chunk holds the target.
    float* y = out;
    out += n;
    float value = current;
    int i = 0;

    if (glideState != resting)
    {
        const float d = step, goal = target;
        const bool up = glideState == rising;

        while (i < n)
        {
            // The value is written before it is stepped, so a glide's first sample is still the
            // old value.
            y[i++] = value;
            value += d;

            // Rounding can carry the sum past the target, so the test is for reaching or passing
            // it, and the value is then set to the target exactly.
            if ((up && value >= goal) || (!up && glideState == falling && value <= goal))
            {
                glideState = resting;
                value = goal;
                step = 0.0f;
                break;
            }
        }
    }

    for (; i < n; ++i)
        y[i] = value;

    current = value;
}
