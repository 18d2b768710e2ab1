#pragma once

#include "ugen/engine/Module.h"

#include <cmath>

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

    /** The parabolic approximation of sin on [-pi, pi], taken at 2 pi (p - 0.5) and negated; inline,
        so that loops over it vectorise. */
    static float sineOf(float p) noexcept
    {
        const float b = (p - 0.5f) * 6.2831855f;
        return -(1.2732395f * b - 0.4052847f * b * std::abs(b));
    }

private:
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
    int shape = triangle;
    float lastOutput = 0.0f;
};
