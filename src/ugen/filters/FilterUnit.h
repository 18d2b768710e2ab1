#pragma once

#include "ugen/engine/Module.h"
#include "ugen/filters/FilterControl.h"

#include <algorithm>

/**
    What the library's filters share: in0 the signal, in1 the cutoff as a pitch,
    in2 a second control, one audio-rate output; the mode event
    (UgEvent::filterMode); the start of every chunk, which takes the strides and
    the control interval and lets a silent input ring out before the output
    turns silent; and the control-rate render loop, which reads the controls
    once per control interval.

    A filter says what a mode change does (modeChanged), renders its own
    samples and picks its own per-sample path inside feedback loops.
*/
class FilterUnit : public Module
{
public:
    FilterUnit();

    void declarePorts() override;
    void handleEvent(const UgEvent& event) override;

    float getCutoff() const noexcept { return cutoff; }

protected:
    /** After the mode event has set mode. */
    virtual void modeChanged() noexcept = 0;

    /**
        Marks the output audio rate, takes the strides and the control interval,
        and outside feedback loops counts a silent input's samples: once more than
        ringOutSamples have passed, the output is marked silent. True inside a
        feedback loop, where the caller picks its per-sample path.
    */
    bool prepareChunk(int ringOutSamples) noexcept;

    /** True, after stepping the output, when the chunk is silent and nothing is to render. */
    bool skipSilentChunk() noexcept;

    /** Counts one sample down; true, with the count started again, when the controls are due. */
    bool controlsDue() noexcept
    {
        if (countdown == 0)
        {
            countdown = controlInterval;
            return true;
        }

        --countdown;
        return false;
    }

    /**
        Renders n samples, calling readControls at the first sample and every control interval after
        it, and the samples between two control reads as one run, through renderRun(length); the
        control cursors skip a whole interval at a time while one fits in the chunk.
    */
    template <typename ReadControls, typename RenderRun>
    void renderRunsAtControlRate(int n, ReadControls&& readControls, RenderRun&& renderRun) noexcept
    {
        for (int i = 0; i < n;)
        {
            int length;

            if (countdown == 0)
            {
                countdown = controlInterval;
                readControls();

                if (n - 1 - i >= controlInterval)
                {
                    in1 += controlInterval * stride1;
                    in2 += controlInterval * stride2;
                }

                length = std::min(1 + countdown, n - i);
                countdown -= length - 1;
            }
            else
            {
                length = std::min(countdown, n - i);
                countdown -= length;
            }

            renderRun(length);
            i += length;
        }
    }

    const float* in0 = nullptr;
    const float* in1 = nullptr;
    const float* in2 = nullptr;
    float* out = nullptr;
    int stride0 = 0, stride1 = 0, stride2 = 0;
    int mode = 0;
    float cutoff = 0.0f;
    float slewRate = filtercontrol::defaultSlewRate;
    int countdown = 0;
    int controlInterval = 0;
    int silentSamples = 0;
    bool silentOutput = false;
};
