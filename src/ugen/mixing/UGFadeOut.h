#pragma once

#include "ugen/mixing/UGFade.h"

/**
    Type 4: closed until gated on (event 7), then passes its input; gated off
    it fades out over the time of event 11 (15 ms by default). With canFinish
    (event 6) it reports its voice releasing when the fade begins and finished
    at the first chunk boundary after the level reached 0.
*/
struct FadeOutDirection
{
    static constexpr int typeId = 4;

    enum State
    {
        closed = 0,
        open = 1,
        fading = 2
    };

    static constexpr float startLevel = 1.0f;
    static constexpr float endLevel = 0.0f;
    static constexpr int endState = closed;

    static float toward(float level, float step) noexcept { return level - step; }
    static bool reached(float level) noexcept { return level <= 0.0f; }
};

using UGFadeOut = UGFade<FadeOutDirection>;

template <>
void UGFadeOut::handleEvent(const UgEvent& event);
template <>
void UGFadeOut::reportVoice();

extern template class UGFade<FadeOutDirection>;
