/*
 * Declares an adder that keeps its cursors, constant and chosen render path between calls; prepare
 * sets the path that render follows.
 */
#pragma once

#include "ugen/Module.h"

/**
    Type 11: in0 + in1. With in1 unconnected the constant c (event type 12)
    takes its place.
*/
class UG2Add : public Module
{
public:
    UG2Add();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent& event) override;

private:
    enum class Variant
    {
        none,
        silent,
        constant,
        copyIn0,
        copyIn1,
        sum,
        sumConstant
    };

    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float c = 0.0f;
    int stride0 = 0, stride1 = 0;
    float* out = nullptr;
    Variant variant = Variant::none;
    bool silentOutput = false;
    /* Selects between in1 and c in the constant case of render and in renderOne. */
    bool in1Connected = false;
};
