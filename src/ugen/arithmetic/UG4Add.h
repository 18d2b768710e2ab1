#pragma once

#include "ugen/engine/Module.h"

/** Type 12: in0 + in1 + in2 + in3. Ignores every event. */
class UG4Add : public Module
{
public:
    static constexpr int typeId = 12;

    UG4Add();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent&) override {}

private:
    enum class Variant
    {
        none,
        silent,
        constant,
        sum
    };

    void renderSum(int n) noexcept;

    const float* in[4] = {};
    int stride[4] = {};
    float* out = nullptr;
    Variant variant = Variant::none;
};
