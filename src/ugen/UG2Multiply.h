/*
 * Declares a multiplier that overrides the same module methods as UG2Add: ports, preparation,
 * block and single-sample rendering, and events. Between calls an instance keeps its cursors,
 * strides and constant, and the enum values for its operands and render path.
 */
#pragma once

#include "ugen/Module.h"

/**
    Type 7: in0 x in1. With in1 unconnected the constant c (event type 12)
    takes its place.
*/
class UG2Multiply : public Module
{
public:
    UG2Multiply();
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

    /* Borrowed pointers, null on a new instance; the class frees nothing through them. */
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
