#pragma once

#include "ugen/engine/Module.h"

/** Type 10: a constant set by event 12; silent while its magnitude is at most 1e-6. */
class UGStatic : public Module
{
public:
    static constexpr int typeId = 10;

    UGStatic();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

private:
    float value = 0.0f;
    float* out = nullptr;
};
