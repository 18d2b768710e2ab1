#pragma once

#include "ugen/delays/DelayBuffer.h"
#include "ugen/engine/Module.h"

/**
    What the delay lines share: a ring that the maximum delay (parameter
    index 0, ms) sizes when the sample rate is set, the signal at in0, and a
    delay that is the base delay of event 12 plus in1, both in ms. Without a
    ring the output is silent.
*/
class DelayLineModule : public Module
{
public:
    void declarePorts() override;
    void setSampleRate(float hz) override;
    void handleEvent(const UgEvent& event) override;
    void setParameter(const ModuleParameter& parameter) override;
    void reset() override { ring.reset(); }

    /** Sizes the ring for the current maximum at the given rate; false when none could be had. */
    bool allocate(float rate) { return ring.allocate(maxDelayMs, rate); }
    float* getBuffer() const noexcept { return ring.getBuffer(); }
    float getBufferLength() const noexcept { return ring.getBufferLength(); }
    float getBlockStartPosition() const noexcept { return ring.getBlockStartPosition(); }

protected:
    explicit DelayLineModule(int inputs);

    /** The start of every chunk's prepare(): strides of in0 and in1, the ring's chunk, audio rate out. */
    void beginChunk();

    DelayBuffer ring;
    float delayMs = 0.0f;
    float maxDelayMs = -1.0f;
    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float* out = nullptr;
    int stride0 = 0, stride1 = 0;
    float samplesPerMs = 0.0f;
};
