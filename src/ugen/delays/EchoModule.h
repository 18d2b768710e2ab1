#pragma once

#include "ugen/delays/DelayBuffer.h"
#include "ugen/engine/Module.h"

/**
    Type 20: a delay line whose output is fed back into the ring through the
    gain in2. The delay is the base delay of event 12 plus in1, in ms; the
    maximum delay (parameter index 0, ms) sizes the ring when the sample rate
    is set. Reads before it writes. Silent while its input is silent and its
    ring is known to be clear, and without a ring.
*/
class EchoModule : public Module
{
public:
    static constexpr int typeId = 20;

    EchoModule();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override { render(1); }
    void setSampleRate(float hz) override;
    void handleEvent(const UgEvent& event) override;
    void setParameter(const ModuleParameter& parameter) override;
    void reset() override { ring.reset(); }

    bool allocate(float rate) { return ring.allocate(maxDelayMs, rate); }
    float* getBuffer() const noexcept { return ring.getBuffer(); }
    float getBufferLength() const noexcept { return ring.getBufferLength(); }
    float getBlockStartPosition() const noexcept { return ring.getBlockStartPosition(); }

private:
    float step(float x, float delay, float gain) noexcept
    {
        const float y = ring.read(delay);
        ring.write(y * gain + x);
        ring.advance();
        return y;
    }

    DelayBuffer ring;
    float delayMs = 0.0f;
    float maxDelayMs = -1.0f;
    const float* in0 = nullptr;
    const float* in1 = nullptr;
    const float* in2 = nullptr;
    float* out = nullptr;
    int stride0 = 0, stride1 = 0, stride2 = 0;
    float samplesPerMs = 0.0f;
    bool silentOutput = false;
};
