#pragma once

#include "ugen/engine/Module.h"

/**
    Type 32: passes in0 while the selector (in2) is below 0.5, else in1, or the
    alternative of event 12 while in1 is unconnected.
*/
class UGSelectIn : public Module
{
public:
    static constexpr int typeId = 32;

    UGSelectIn();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

private:
    float pick(float first, float second, float selector) const noexcept
    {
        return selector < 0.5f ? first : (secondConnected ? second : alternative);
    }

    const float* in[3] = {};
    int stride[3] = {};
    float* out = nullptr;
    float alternative = 0.0f;
    bool silentOutput = false, constantOutput = false, secondConnected = false;
};
