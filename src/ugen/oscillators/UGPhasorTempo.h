#pragma once

#include "ugen/oscillators/UGPhasorBase.h"

/**
    Type 18: a phase ramp whose cycle is a note length (numerator / denominator
    of a whole note, events 16 and 17; 1/4 by default) at the transport's tempo.
    The phase snaps to the song position when the transport starts and after a
    change of length, sample rate or a reset; in follow mode (event 24 with 1)
    also at every block while playing, when it is off by 1/32 cycle or more.
    Output 1 carries the increment. A zero numerator or denominator is refused.
*/
class UGPhasorTempo : public UGPhasorBase
{
public:
    static constexpr int typeId = 18;

    static constexpr double snapThreshold = 0.03125;

    UGPhasorTempo() noexcept : UGPhasorBase(0, BlockCalls::yes) {}
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool beginBlock() override;
    bool prepare() override;
    void render(int numSamples) override;
    void setSampleRate(float) override { resyncPending = true; }
    void handleEvent(const UgEvent& event) override;
    void reset() override { resyncPending = true; }

    double getPhase() const noexcept { return phase; }
    double getIncrement() const noexcept { return increment; }

private:
    int numerator = 1;
    int denominator = 4;
    double increment = 0.0;
    double phase = 0.0;
    bool wasPlaying = false;
    bool resyncPending = false;
    int syncMode = 0;
    int samplesThisBlock = 0;
};
