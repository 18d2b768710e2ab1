#pragma once

#include "ugen/delays/DelayLineModule.h"

/**
    Type 19: a modulated delay line. The delay is the base delay of event 12
    plus in1, both in ms; the maximum delay (parameter index 0, in ms) sizes
    the ring when the sample rate is set. Writes before it reads, so a delay of
    0 passes the input through. Without a ring the output is silent.
*/
class UGDelay : public DelayLineModule
{
public:
    static constexpr int typeId = 19;

    UGDelay();
    static std::unique_ptr<Module> create();

    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;

private:
    float step(float x, float delay) noexcept
    {
        ring.write(x);
        const float y = ring.read(delay);
        ring.advance();
        return y;
    }
};
