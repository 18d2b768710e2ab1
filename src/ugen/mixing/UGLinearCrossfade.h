#pragma once

#include "ugen/engine/Module.h"

/**
    Type 15: A + p x (B - A), with p the base position of event 12 (0.5 by
    default) plus in2, limited to 0 .. 1.
*/
class UGLinearCrossfade : public Module
{
public:
    static constexpr int typeId = 15;

    UGLinearCrossfade();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

private:
    float positionFor(float offset) const noexcept;
    void copyOrFill(int k, int n) noexcept;

    const float* in[3] = {};
    float* out = nullptr;
    int stride[3] = {};
    float position = 0.5f;
};
