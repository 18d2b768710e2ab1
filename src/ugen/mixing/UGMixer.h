#pragma once

#include "ugen/engine/Module.h"

/**
    Type 21: the sum of up to 32 inputs at unit gain. Only the inputs that are
    not silent in a chunk are summed, each sample in input order: a chunk in
    groups of 32 samples held in registers while every input is added, a single
    sample inside a feedback loop straight from the cursors.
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
    /** An input that is summed this chunk; its cursor stays in `in`, where feedback rebinding moves it. */
    struct Active
    {
        int input = 0;
        int stride = 0;
    };

    const float* in[maxInputs] = {};
    float* out = nullptr;
    Active active[maxInputs];
    int activeCount = 0;
    /** A constant input's value over a row as long as the block loop's group, read like a signal. */
    alignas(16) float held[maxInputs][32] = {};
};
