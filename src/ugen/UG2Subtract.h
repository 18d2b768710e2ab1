#pragma once

#include "ugen/Module.h"

/**
    Type 13: in0 - in1. The constant c (event type 12) stands for in0 when in0 is
    unconnected, else for in1 when in1 is unconnected.
*/
class UG2Subtract : public Module
{
public:
    UG2Subtract();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;

private:
    enum class Case
    {
        bothConnected,
        constantFirst,
        constantSecond
    };

    enum class Variant
    {
        none,
        silent,
        constant,
        copyIn0,
        copyIn1,
        scaleIn0,
        scaleIn1,
        general
    };

    float compute(float a, float b) const noexcept;

    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float c = 0.0f;
    int stride0 = 0, stride1 = 0;
    float* out = nullptr;
    Variant variant = Variant::none;
    Case operands = Case::bothConnected;
    bool silentOutput = false;
    float factor = 0.0f;
};
