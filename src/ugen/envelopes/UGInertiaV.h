#pragma once

#include "ugen/engine/Module.h"

/**
    Type 1: a control value that glides linearly to each new target (event 12).
    Events 13 and 14 set the rise and fall times in ms; event 23 the time mode
    (0: the glide lasts that time whatever its distance; else the time is per
    unit of distance); event 25 whether a reset makes it jump to the target.
*/
class UGInertiaV : public Module
{
public:
    static constexpr int typeId = 1;

    enum GlideState
    {
        resting = 1,
        rising = 2,
        falling = 3
    };

    UGInertiaV();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;
    void reset() override { restart = true; }

    float getCurrent() const noexcept { return current; }

private:
    float riseMs = 1.0f, fallMs = 1.0f;
    float target = 0.0f;
    int timeMode = 0;
    float distance = 0.0f;
    float step = 0.0f;
    int glideState = resting;
    float current = 0.0f;
    float* out = nullptr;
    bool restart = true, jumpAtStart = true, firstStart = true;
};
