#pragma once

#include "ugen/engine/Module.h"

#include <utility>

/**
    Type 21: the sum of up to 32 inputs at unit gain. Only the inputs that are
    not silent in a chunk are summed: a chunk input by input, a single sample
    inside a feedback loop by a loop made for that count.
*/
class UGMixer : public Module
{
public:
    static constexpr int typeId = 21;

    static constexpr int maxInputs = 32;

    UGMixer();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent&) override {}

    int getActiveCount() const noexcept { return activeCount; }
    /** The read cursor of input i, null outside 0 to 31. */
    const float* getInputCursor(int i) const noexcept;
    int getInputStride(int i) const noexcept;

private:
    struct Active
    {
        const float* cursor = nullptr;
        int stride = 0;
    };

    template <int K>
    void sum(int n) noexcept;

    using Variant = void (UGMixer::*)(int);
    template <std::size_t... K>
    static constexpr auto makeVariants(std::index_sequence<K...>);

    const float* in[maxInputs] = {};
    float* out = nullptr;
    Variant variant = nullptr;
    Active active[maxInputs];
    int activeCount = 0;
};
