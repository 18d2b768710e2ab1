#pragma once

#include "ugen/engine/Module.h"

/**
    Type 22: places a mono signal (in0) in the stereo field. The pan position is
    in1 plus the offset of event 12 (0.5 by default), limited to 0 (left) .. 1
    (right), and smoothed by 0.5 % per sample. Gains: left 1 - p^2, right
    1 - (1 - p)^2. A new instance starts hard left and glides to its target.
*/
class UGPan : public Module
{
public:
    static constexpr int typeId = 22;

    UGPan();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

    float getPosition() const noexcept { return position; }

private:
    const float* signal = nullptr;
    const float* pan = nullptr;
    float* left = nullptr;
    float* right = nullptr;
    int signalStride = 0, panStride = 0;
    float panOffset = 0.5f;
    float position = 0.0f;
    float smoothing = 0.005f;
    bool silentOutput = false, panConstant = false;
};
