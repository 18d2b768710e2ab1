#pragma once

#include "ugen/engine/Module.h"

/** Type 26: the input clamped to [lower, upper]; event 19 sets upper, 20 lower. */
class UGBounds : public Module
{
public:
    static constexpr int typeId = 26;

    UGBounds();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;

    /** A NaN, like anything at or below lower, gives lower. */
    float clamp(float x) const noexcept;

private:
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
    float upper = 1.0f;
    float lower = -1.0f;
    bool silentOutput = false;
    bool constantOutput = false;
};
