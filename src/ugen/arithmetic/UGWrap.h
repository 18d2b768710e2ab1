#pragma once

#include "ugen/engine/Module.h"

/**
    Type 23: the floored remainder of the input by the modulus of event 12
    (1 by default): the result lies between 0 and the modulus, a modulus of 0
    passes the input unchanged.
*/
class UGWrap : public Module
{
public:
    static constexpr int typeId = 23;

    UGWrap();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;

    static float wrap(float x, float m) noexcept;

private:
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
    float modulus = 1.0f;
    bool silentOutput = false, constantOutput = false;
};
