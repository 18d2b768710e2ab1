#include "ugen/oscillators/UGLFO.h"

#include "ugen/arithmetic/LaneSelect.h"
#include "ugen/engine/StrideDispatch.h"

#include <cmath>

UGLFO::UGLFO()
{
    numInputs = 1;
    numOutputs = 1;
}

std::unique_ptr<Module> UGLFO::create()
{
    return std::make_unique<UGLFO>();
}

void UGLFO::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
    shape = triangle;
}

void UGLFO::handleEvent(const UgEvent& event)
{
    if (event.getType() != UgEvent::waveform)
        return;

    const int v = event.getInt();

    if (v == saw || v == sine || v == triangle || v == square)
        shape = v;
}

bool UGLFO::prepare()
{
    const auto& phase = inputs[0];
    stride = phase.constant ? 0 : 1;

    if (phase.silent)
        outputs.markSilent(0);
    else if (phase.constant)
        outputs.markConstant(0);

    return true;
}

void UGLFO::render(int n)
{
    // The phase cursor and the output in locals, the stride known at compile time. The sine and the
    // triangle have no recurrence and write whole groups straight into the output (loops the compiler
    // vectorises); the smoothed shapes keep their last value in a local of the loop, where no store to
    // the output can touch it.
    const float* x = in;
    float* o = out;
    float y = lastOutput;

    ugen::withStride(stride,
                     [&](auto s)
                     {
                         const bool apart = ugen::readsApart(o, n, x, s);
                         float v = y;

                         switch (shape)
                         {
                         case saw:
                             for (int i = 0; i < n; ++i)
                                 o[i] = v = v + (2.0f * x[i * s] - 1.0f - v) * 0.25f;
                             break;

                         case sine:
                             ugen::writeBlock(o, n, apart, [&](int i) { return sineOf(x[i * s]); });
                             if (n > 0)
                                 v = o[n - 1];
                             break;

                         case square:
                             for (int i = 0; i < n; ++i)
                                 o[i] = v = v + ((x[i * s] < 0.5f ? -1.0f : 1.0f) - v) * 0.2f;
                             break;

                         default:
                             ugen::writeBlock(o, n, apart,
                                              [&](int i)
                                              {
                                                  const float p = x[i * s];
                                                  return ugen::selectLane(p < 0.5f, 4.0f * p - 1.0f,
                                                                          3.0f - 4.0f * p);
                                              });
                             if (n > 0)
                                 v = o[n - 1];
                             break;
                         }

                         y = v;
                     });

    in = x + n * stride;
    out = o + n;
    lastOutput = y;
}
