#pragma once

#include "ugen/engine/Module.h"

/**
    Type 31: writes 1 where in0 stands in the chosen relation to in1 (or to the
    constant c while in1 is unconnected), else 0.

    Modes (event 21): 0 equal within 1e-6, 1 not equal, 2 less, 3 greater,
    4 less or equal, 5 greater or equal; any other mode compares for equality.
    Event 12 sets c. A NaN on either side fails every relation but "not equal".
*/
class UGCompare : public Module
{
public:
    static constexpr int typeId = 31;

    enum Mode
    {
        equal = 0,
        notEqual = 1,
        less = 2,
        greater = 3,
        lessOrEqual = 4,
        greaterOrEqual = 5
    };

    UGCompare();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

    static bool holds(int mode, float a, float b) noexcept;

private:
    template <int Mode, bool WithConstant>
    void compare(int n) noexcept;

    using Variant = void (UGCompare::*)(int);

    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float c = 0.0f;
    int stride0 = 0, stride1 = 0;
    float* out = nullptr;
    Variant variant = nullptr;
    int mode = 0;
};
