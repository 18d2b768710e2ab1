#pragma once

#include "ugen/engine/Module.h"

/**
    What the three phasors share as modules: two outputs, the phase (0) and the
    increment per sample (1), and a sample-rate call. Each phasor binds its own
    inputs and then the two outputs through declareOutputs().
*/
class UGPhasorBase : public Module
{
protected:
    enum class BlockCalls
    {
        no,
        yes
    };

    UGPhasorBase(int inputCount, BlockCalls blockCalls) noexcept
    {
        numInputs = inputCount;
        numOutputs = 2;
        wantsBeginBlock = blockCalls == BlockCalls::yes;
        wantsSampleRate = true;
    }

    void declareOutputs() noexcept
    {
        outputs.bind(0, &outPhase);
        outputs.bind(1, &outIncrement);
    }

    float* outPhase = nullptr;
    float* outIncrement = nullptr;
};
