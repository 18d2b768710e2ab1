#pragma once

#include "ugen/delays/DelayBuffer.h"
#include "ugen/engine/Module.h"

/**
    Type 19: a modulated delay line. The delay is the base delay of event 12
    plus in1, both in ms; the maximum delay (parameter index 0, in ms) sizes
    the ring when the sample rate is set. Writes before it reads, so a delay of
    0 passes the input through. Without a ring the output is silent.
*/
class UGDelay : public Module
{
public:
    static constexpr int typeId = 19;

    UGDelay();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void setSampleRate(float hz) override;
    void handleEvent(const UgEvent& event) override;
    void setParameter(const ModuleParameter& parameter) override;
    void reset() override { ring.reset(); }

    /** Sizes the ring for the current maximum at the given rate; false when none could be had. */
    bool allocate(float rate) { return ring.allocate(maxDelayMs, rate); }
    float* getBuffer() const noexcept { return ring.getBuffer(); }
    float getBufferLength() const noexcept { return ring.getBufferLength(); }
    float getBlockStartPosition() const noexcept { return ring.getBlockStartPosition(); }

private:
    float step(float x, float delay) noexcept
    {
        ring.write(x);
        const float y = ring.read(delay);
        ring.advance();
        return y;
    }

    DelayBuffer ring;
    float delayMs = 0.0f;
    float maxDelayMs = -1.0f;
    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float* out = nullptr;
    int stride0 = 0, stride1 = 0;
    float samplesPerMs = 0.0f;
};
