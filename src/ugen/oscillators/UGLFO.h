#pragma once

#include "ugen/engine/Module.h"

/**
    Type 27: shapes a phase (0 to 1, usually a phasor's output) into a
    low-frequency wave from -1 to 1. Event 29 picks the shape: 0 smoothed saw,
    1 sine, 3 triangle (the default), 4 smoothed square; other values keep the
    current shape. The smoothed shapes continue from the last output, which no
    reset clears.
*/
class UGLFO : public Module
{
public:
    static constexpr int typeId = 27;

    enum Shape
    {
        saw = 0,
        sine = 1,
        triangle = 3,
        square = 4
    };

    UGLFO();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override { render(1); }
    void handleEvent(const UgEvent& event) override;

    static float sineOf(float phase) noexcept;

private:
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
    int shape = triangle;
    float lastOutput = 0.0f;
};
