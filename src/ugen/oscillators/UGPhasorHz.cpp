/*
 * Turns a frequency in Hz into a phase ramp and its per-sample increment. prepare() notes whether
 * the frequency is constant for the chunk; render() then either follows it sample by sample or
 * converts it once and writes the ramp in runs, and renderOne() takes the same two paths one
 * sample at a time.
 */
#include "ugen/oscillators/UGPhasorHz.h"

std::unique_ptr<Module> UGPhasorHz::create()
{
    return std::make_unique<UGPhasorHz>();
}

void UGPhasorHz::declarePorts()
{
    inputs.bind(0, &in);
    declareOutputs();
}

bool UGPhasorHz::prepare()
{
    const bool constant = inputs[0].constant;
    stride = constant ? 0 : 1;

    if (constant)
        outputs.markConstant(1);

    if (inFeedbackLoop)
        perSample = constant ? PerSample::constantFirst : PerSample::varying;

    outputs.markAudioRate(0);
    return true;
}

void UGPhasorHz::render(int n)
{
    if (!inputs[0].constant)
    {
        // The ramp and the cursors in locals: through the members every store to an output could
        // alias them, which forces a load and a store of each per sample.
        UGPhasorRamp r = ramp;
        const float* x = in;
        float* phases = outPhase;
        float* increments = outIncrement;

        for (int i = 0; i < n; ++i)
        {
            r.follow(x[i], [](float f) { return std::abs(f); });
            phases[i] = r.phase;
            increments[i] = r.increment;
            r.advance();
        }

        ramp = r;
        in = x + n;
        outPhase = phases + n;
        outIncrement = increments + n;
        return;
    }

    // Output 1 was marked constant in prepare(), so it takes one value however large n is, and the
    // input cursor stays where it is.
    follow(in[0]);
    *outIncrement++ = ramp.increment;
    ramp.writeRuns(outPhase, n);
}

void UGPhasorHz::renderOne()
{
    if (perSample != PerSample::constantRest)
        follow(*in);

    if (perSample == PerSample::constantFirst)
        perSample = PerSample::constantRest;

    in += stride;
    *outPhase++ = ramp.phase;
    *outIncrement++ = ramp.increment;
    ramp.advance();
}
