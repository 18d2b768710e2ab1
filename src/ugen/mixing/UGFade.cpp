/*
 * Scales a signal by a level that ramps under gate control, for both fade directions. Events only
 * change the state and the fade time; prepare() then reports state changes to the voice and
 * derives the step, and render() moves the level and settles the state when the ramp ends.
 * fadeState and level carry the fade across chunks.
 */
#include "ugen/mixing/UGFade.h"

#include "ugen/engine/StrideDispatch.h"
#include "ugen/engine/UgEngineImpl.h"
#include "ugen/mixing/UGFadeIn.h"
#include "ugen/mixing/UGFadeOut.h"

template <class Direction>
void UGFade<Direction>::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

template <class Direction>
bool UGFade<Direction>::prepare()
{
    stride = inputs[0].constant ? 0 : 1;
    // Must come before prevState is brought level with fadeState below, since the report compares
    // the two; afterwards the same change is not reported again.
    reportVoice();

    if (fadeState == Direction::closed)
        outputs.markSilent(0);

    prevState = fadeState;
    const float sr = engine->getSampleRate();
    // At 48000 Hz, 15 ms is 720 samples, a step of about 0.00139. A time of 0 or less gives a step
    // of the full range.
    step = fadeMs > 0.0f ? 1.0f / (sr * (fadeMs / 1000.0f)) : 1.0f;
    return true;
}

template <class Direction>
void UGFade<Direction>::render(int n)
{
    if (outputs[0].silent)
    {
        ++out;
        return;
    }

    // Cursors and the level in locals, the stride known at compile time; once the fade ends the rest
    // of the chunk is a plain copy (or silence), which vectorises.
    const float* x = in;
    float* y = out;
    const int s = stride;
    in += n * s;
    out += n;
    int i = 0;

    if (fadeState == Direction::fading)
    {
        float l = level;
        const float d = step;

        while (i < n)
        {
            l = Direction::toward(l, d);

            // Pins the level to its exact end, so a last step that overshoots is not heard or
            // kept.
            if (Direction::reached(l))
            {
                l = Direction::endLevel;
                fadeState = Direction::endState;
            }

            y[i] = l * x[i * s];
            ++i;

            if (fadeState != Direction::fading)
                break;
        }

        level = l;
    }

    if (fadeState == Direction::open)
    {
        const int m = n - i;
        const float* rest = x + i * s;
        float* to = y + i;
        ugen::withStride(s,
                         [&](auto k) {
                             ugen::writeBlock(to, m, ugen::readsApart(to, m, rest, k),
                                              [&](int j) { return rest[j * k]; });
                         });
    }
    else
    {
        // A ramp that outlasts the chunk leaves i at n, so nothing is overwritten here.
        for (int j = i; j < n; ++j)
            y[j] = 0.0f;
    }
}

//==============================================================================
template <>
void UGFadeIn::handleEvent(const UgEvent& event)
{
    // A gate off is ignored, and a gate on keeps the level, so the ramp starts from wherever it
    // stands.
    if (event.getType() == UgEvent::attackTime)
        fadeMs = event.getFloat();
    else if (event.getType() == UgEvent::gate && event.getBool())
        fadeState = fading;
}

//==============================================================================
template <>
void UGFadeOut::handleEvent(const UgEvent& event)
{
    switch (event.getType())
    {
    case UgEvent::releaseTime:
        fadeMs = event.getFloat();
        break;
    case UgEvent::canFinish:
        canFinishFlag = event.getBool();
        break;

    case UgEvent::gate:
        prevState = fadeState;

        if (event.getBool())
        {
            finished = false;
            fadeState = open;
        }
        else
        {
            // With the level already at 0 there is nothing to ramp, so the state goes straight to
            // closed.
            fadeState = level > 0.0f ? fading : closed;
        }
        break;

    default:
        break;
    }
}

template <>
void UGFadeOut::reportVoice()
{
    if (!canFinishFlag)
        return;

    if (prevState == open && fadeState == fading)
        engine->markVoiceReleasing(chainIndex);

    // A ramp that ends in render() is seen here at the next prepare(), after its last samples were
    // written.
    if ((prevState == open || prevState == fading) && fadeState == closed)
    {
        finished = true;
        engine->releaseVoiceIfFinished(chainIndex);
    }
}

// These come last because a member's specialisation must be declared before anything instantiates
// it.
template class UGFade<FadeInDirection>;
template class UGFade<FadeOutDirection>;
