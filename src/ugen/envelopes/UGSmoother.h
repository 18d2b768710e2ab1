#pragma once

#include "ugen/engine/Module.h"

/**
    Type 8: a one-pole smoother, state += (input - state) x coefficient + 1e-8
    per sample. Event 22 sets the coefficient (0.075 by default).
*/
class UGSmoother : public Module
{
public:
    static constexpr int typeId = 8;

    UGSmoother();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;
    void reset() override;

private:
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
    float state = 0.0f;
    float coefficient = 0.075f;
    float lastOutput = 0.0f;
    bool silentOutput = false;
};
