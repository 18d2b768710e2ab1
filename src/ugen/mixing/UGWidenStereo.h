#pragma once

#include "ugen/engine/Module.h"

/**
    Type 28: mid/side weighting of a stereo pair (in0 left, in1 right) by the
    width in2 plus the offset of event 12: 0 is mono, 1 leaves the pair as it
    is, -1 swaps the channels; wider settings are scaled by 1 / (w + 1).
*/
class UGWidenStereo : public Module
{
public:
    static constexpr int typeId = 28;

    UGWidenStereo();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

private:
    const float* in[3] = {};
    int stride[3] = {};
    float* outLeft = nullptr;
    float* outRight = nullptr;
    float widthOffset = 0.0f;
    bool silentOutput = false, widthConstant = false;
};
