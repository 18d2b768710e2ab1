/*
 * Declares a four-input adder that selects one of its compiled block loops at run time, through a
 * member function pointer set in prepare.
 */
#pragma once

#include "ugen/engine/Module.h"

#include <array>
#include <utility>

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

    using Sum = void (UG4Add::*)(int);

    /* Bit k of Strides is the stride of input k, so valid values run from 0 to 15. */
    template <int Strides>
    void renderSum(int n) noexcept;
    template <std::size_t... K>
    static constexpr auto makeSums(std::index_sequence<K...>);

    const float* in[4] = {};
    int stride[4] = {};
    float* out = nullptr;
    Variant variant = Variant::none;
    /* Null until the first prepare, and called only when variant is sum. */
    Sum sum = nullptr;
};
