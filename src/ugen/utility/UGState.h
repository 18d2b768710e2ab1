#pragma once

#include "ugen/engine/Module.h"
#include "ugen/mixing/LinearRamp.h"

/**
    Type 29: the transport as five constant signals: tempo (BPM), the length of
    a sixteenth note (ms), playing (1 or 0), recording (1 or 0) and the sample
    rate. Event 22 turns on a linear glide of the first two, at the given amount
    per sample.
*/
class UGState : public Module
{
public:
    static constexpr int typeId = 29;

    UGState();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;
    void reset() override { reinitPending = true; }

private:
    static void glide(LinearRamp& ramp, float*& cursor, int n) noexcept;

    float* out[5] = {};
    float tempo = 0.0f, sixteenthMs = 0.0f, playing = 0.0f, recording = 0.0f, sampleRate = 0.0f;
    bool glideEnabled = false;
    bool reinitPending = true;
    LinearRamp tempoRamp, sixteenthRamp;
    bool tempoConstant = true, sixteenthConstant = true;
};
