/*
 * Delays in0 by a time that in1 modulates, using the ring inherited from its base class. render
 * keeps the ring position and the cursors in locals for a whole chunk, while renderOne takes
 * single samples through step, as the chain needs inside feedback loops.
 */
#include "ugen/delays/UGDelay.h"

#include "ugen/engine/UgEngineImpl.h"
#include "ugen/engine/UnitGeneratorLibrary.h"

UGDelay::UGDelay() : DelayLineModule(2) {}

std::unique_ptr<Module> UGDelay::create()
{
    return std::make_unique<UGDelay>();
}

bool UGDelay::prepare()
{
    beginChunk();
    ring.markUsed();

    // No ring to render into: say nothing rather than touch missing memory.
    if (!ring.hasBuffer())
        outputs.markSilent(0);

    return true;
}

void UGDelay::render(int n)
{
    if (!ring.hasBuffer())
    {
        ++out;
        return;
    }

    // The ring's position, the cursors and the controls stay in locals for the whole chunk.
    auto cursor = ring.cursor();
    const float* x = in0;
    const int stride = stride0;
    float* y = out;

    if (inputs[1].constant)
    {
        // A constant in1 gives one delay for the chunk, so it is computed once: delayMs 10, *in1 5
        // and samplesPerMs 48 give 720 samples.
        const float d = (delayMs + *in1) * samplesPerMs;

        for (int i = 0; i < n; ++i, x += stride)
        {
            cursor.write(*x);
            y[i] = cursor.read(d);
            cursor.advance();
        }
    }
    else
    {
        const float* m = in1;
        const float base = delayMs, scale = samplesPerMs;

        for (int i = 0; i < n; ++i, x += stride, ++m)
        {
            cursor.write(*x);
            y[i] = cursor.read((base + *m) * scale);
            cursor.advance();
        }

        in1 = m;
    }

    // The local cursor has moved on by n; without this store the next chunk would start from the
    // old position.
    ring.store(cursor);
    in0 = x;
    out = y + n;
}

void UGDelay::renderOne()
{
    if (!ring.hasBuffer())
    {
        *out++ = 0.0f;
        return;
    }

    const float x = *in0;
    const float d = (delayMs + *in1) * samplesPerMs;
    in0 += stride0;
    in1 += stride1;
    *out++ = step(x, d) + ugen::denormalGuard;
}
