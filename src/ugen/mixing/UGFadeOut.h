#pragma once

#include "ugen/engine/Module.h"

/**
    Type 4: closed until gated on (event 7), then passes its input; gated off
    it fades out over the time of event 11 (15 ms by default). With canFinish
    (event 6) it reports its voice releasing when the fade begins and finished
    at the first chunk boundary after the level reached 0.
*/
class UGFadeOut : public Module
{
public:
    static constexpr int typeId = 4;

    enum State
    {
        closed = 0,
        open = 1,
        fading = 2
    };

    UGFadeOut();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;
    void reset() override { level = 1.0f; }

    float getLevel() const noexcept { return level; }
    int getState() const noexcept { return fadeState; }

private:
    float fadeMs = 15.0f;
    float step = 0.0f;
    int fadeState = closed;
    int prevState = closed;
    float level = 1.0f;
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
};
