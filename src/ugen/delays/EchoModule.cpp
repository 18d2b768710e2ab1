/*
 * Runs a feedback echo over the shared ring. prepare() decides whether anything can sound, and
 * render() then reads, writes and advances the ring once per sample.
 */
#include "ugen/delays/EchoModule.h"

#include "ugen/engine/UgEngineImpl.h"

EchoModule::EchoModule() : DelayLineModule(3) {}

std::unique_ptr<Module> EchoModule::create()
{
    return std::make_unique<EchoModule>();
}

void EchoModule::declarePorts()
{
    DelayLineModule::declarePorts();
    inputs.bind(2, &in2);
}

bool EchoModule::prepare()
{
    beginChunk();
    stride2 = inputs[2].constant ? 0 : 1;

    // This comes before the isClear() test, so the first sounding chunk is rendered. Once marked,
    // the ring keeps sounding through silent input, which lets the echoes die away.
    if (!inputs[0].silent)
        ring.markUsed();

    silentOutput = !ring.hasBuffer() || ring.isClear();

    if (silentOutput)
        outputs.markSilent(0);

    return true;
}

void EchoModule::render(int n)
{
    if (silentOutput)
    {
        ++out;
        return;
    }

    // The ring's position, the cursors and the controls stay in locals for the whole chunk.
    auto cursor = ring.cursor();
    const float* x = in0;
    const int stride = stride0;
    float* y = out;

    if (inputs[1].constant && inputs[2].constant)
    {
        const float g = *in2;
        // With in1 at 10 ms, a base of 5 ms and 48 samples per ms, d is 720 samples.
        const float d = (*in1 + delayMs) * samplesPerMs;

        for (int i = 0; i < n; ++i, x += stride)
        {
            // As the read comes first, a delay of 0 returns the sample written one whole ring
            // length ago.
            const float echo = cursor.read(d);
            cursor.write(echo * g + *x);
            cursor.advance();
            y[i] = echo;
        }
    }
    else
    {
        const float *m = in1, *g = in2;
        const int mStride = stride1, gStride = stride2;
        const float base = delayMs, scale = samplesPerMs;

        for (int i = 0; i < n; ++i, x += stride, m += mStride, g += gStride)
        {
            const float echo = cursor.read((*m + base) * scale);
            cursor.write(echo * *g + *x);
            cursor.advance();
            y[i] = echo;
        }

        in1 = m;
        in2 = g;
    }

    // Without this the next chunk would start again at the old position.
    ring.store(cursor);
    in0 = x;
    out = y + n;
}
