#pragma once

#include "ugen/engine/Module.h"

/**
    Type 3: silent until gated on (event 7), then opens its input with a linear
    fade of the time of event 8 (15 ms by default) and stays open.
*/
class UGFadeIn : public Module
{
public:
    static constexpr int typeId = 3;

    enum State
    {
        closed = 0,
        fading = 1,
        open = 2
    };

    UGFadeIn();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;
    void reset() override { level = 0.0f; }

    float getLevel() const noexcept { return level; }

private:
    float fadeMs = 15.0f;
    float step = 0.0f;
    int fadeState = closed;
    float level = 0.0f;
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
};
