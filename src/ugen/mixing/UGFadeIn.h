#pragma once

#include "ugen/mixing/UGFade.h"

/**
    Type 3: silent until gated on (event 7), then opens its input with a linear
    fade of the time of event 8 (15 ms by default) and stays open.
*/
struct FadeInDirection
{
    static constexpr int typeId = 3;

    enum State
    {
        closed = 0,
        fading = 1,
        open = 2
    };

    static constexpr float startLevel = 0.0f;
    static constexpr float endLevel = 1.0f;
    static constexpr int endState = open;

    static float toward(float level, float step) noexcept { return level + step; }
    static bool reached(float level) noexcept { return level >= 1.0f; }
};

using UGFadeIn = UGFade<FadeInDirection>;

template <>
void UGFadeIn::handleEvent(const UgEvent& event);

extern template class UGFade<FadeInDirection>;
