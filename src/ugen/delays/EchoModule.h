#pragma once

#include "ugen/delays/DelayLineModule.h"

/**
    Type 20: a delay line whose output is fed back into the ring through the
    gain in2. The delay is the base delay of event 12 plus in1, in ms; the
    maximum delay (parameter index 0, ms) sizes the ring when the sample rate
    is set. Reads before it writes. Silent while its input is silent and its
    ring is known to be clear, and without a ring.
*/
class EchoModule : public DelayLineModule
{
public:
    static constexpr int typeId = 20;

    EchoModule();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override { render(1); }

private:
    float step(float x, float delay, float gain) noexcept
    {
        const float y = ring.read(delay);
        ring.write(y * gain + x);
        ring.advance();
        return y;
    }

    const float* in2 = nullptr;
    int stride2 = 0;
    bool silentOutput = false;
};
