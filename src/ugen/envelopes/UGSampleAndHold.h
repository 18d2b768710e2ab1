#pragma once

#include "ugen/engine/Module.h"

/**
    Type 25: takes the signal (in0) whenever the trigger (in1) rises through the
    threshold (event 12) from one sample to the next, and holds it.
*/
class UGSampleAndHold : public Module
{
public:
    static constexpr int typeId = 25;

    UGSampleAndHold();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;
    void release() override;

private:
    const float* signal = nullptr;
    const float* trigger = nullptr;
    float* out = nullptr;
    int signalStride = 0, triggerStride = 0;
    float held = 0.0f;
    float lastTrigger = 0.0f;
    float threshold = 0.0f;
    bool silentOutput = false, constantOutput = false;
};
