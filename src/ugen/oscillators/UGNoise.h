#pragma once

#include "ugen/engine/Module.h"

#include <cstdint>

/**
    Type 9: white noise in [-1, 1). Each instance starts from its own seed: a
    process-wide counter that begins at 1647348 and rises with every
    construction. Event 28 (bool) says whether the output is flagged audio rate.
*/
class UGNoise : public Module
{
public:
    static constexpr int typeId = 9;

    static constexpr std::uint32_t firstSeed = 1647348;

    UGNoise();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;

    std::uint32_t getSeed() const noexcept { return seed; }

private:
    std::uint32_t state;
    std::uint32_t seed;
    float* out = nullptr;
    bool audioRateOutput = true;
};
