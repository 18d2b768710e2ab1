#include "ugen/mixing/UGPan.h"

#include "ugen/engine/StrideDispatch.h"
#include "ugen/engine/UnitGeneratorLibrary.h"
#include "ugen/mixing/PairWrite.h"

#include <cmath>

namespace
{
float limitToUnit(float x) noexcept
{
    if (x <= 0.0f)
        return 0.0f;

    return x >= 1.0f ? 1.0f : x;
}
} // namespace

UGPan::UGPan()
{
    numInputs = 2;
    numOutputs = 2;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGPan::create()
{
    return std::make_unique<UGPan>();
}

void UGPan::declarePorts()
{
    inputs.bind(0, &signal);
    inputs.bind(1, &pan);
    outputs.bind(0, &left);
    outputs.bind(1, &right);
}

void UGPan::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        panOffset = event.getFloat();
}

bool UGPan::prepare()
{
    const auto& s = inputs[0];
    const auto& p = inputs[1];
    signalStride = s.constant ? 0 : 1;
    panStride = p.constant ? 0 : 1;
    panConstant = p.constant;
    silentOutput = s.silent;

    if (silentOutput)
    {
        outputs.markSilent(0);
        outputs.markSilent(1);
    }
    else if (s.audioRate || p.audioRate)
    {
        outputs.markAudioRate(0);
        outputs.markAudioRate(1);
    }

    return true;
}

void UGPan::render(int n)
{
    if (silentOutput)
    {
        ++left;
        ++right;
        return;
    }

    // The position, the cursors and the outputs in locals for the whole chunk.
    float p = position;
    const float smooth = smoothing;
    const float* x = signal;
    const int xs = signalStride;
    float* l = left;
    float* r = right;
    signal += n * xs;
    left += n;
    right += n;
    int i = 0;

    if (panConstant)
    {
        const float target = limitToUnit(*pan + panOffset);
        const float gainLeft = 1.0f - target * target;
        const float gainRight = 1.0f - (1.0f - target) * (1.0f - target);

        // The glide towards the target, sample by sample until it settles; the rest of the chunk uses the
        // target's gains. Where the outputs share nothing with the input, the whole chunk is scaled first in
        // whole vector groups from its aligned start and the glide then writes over its own samples.
        auto glide = [&]
        {
            for (; i < n; ++i)
            {
                p = p + (target - p) * smooth + ugen::denormalGuard;
                const float v = x[i * xs];
                l[i] = v * (1.0f - p * p);
                r[i] = v * (1.0f - (1.0f - p) * (1.0f - p));

                if (std::abs(target - p) <= 0.00004f)
                {
                    ++i;
                    break;
                }
            }

            position = p;
        };

        ugen::withStride(xs,
                         [&](auto s)
                         {
                             if (ugen::readsApart(l, n, x, s) && ugen::readsApart(r, n, x, s))
                             {
                                 ugen::writePairApart(l, r, n,
                                                      [&](int j, float& toLeft, float& toRight)
                                                      {
                                                          const float v = x[j * s];
                                                          toLeft = v * gainLeft;
                                                          toRight = v * gainRight;
                                                      });
                                 glide();
                                 return;
                             }

                             glide();

                             // One pass per output: each sample depends on its own input sample alone, so an
                             // output sharing the input's buffer gets what a loop over both outputs gave it.
                             const int m = n - i;
                             const float* rest = x + i * s;
                             ugen::writeInGroups(l + i, m, [&](int j) { return rest[j * s] * gainLeft; });
                             ugen::writeInGroups(r + i, m, [&](int j) { return rest[j * s] * gainRight; });
                         });

        return;
    }

    const float* q = pan;
    const int qs = panStride;
    const float offset = panOffset;

    for (; i < n; ++i)
    {
        const float target = limitToUnit(q[i * qs] + offset);
        p = p + (target - p) * smooth + ugen::denormalGuard;
        l[i] = x[i * xs] * (1.0f - p * p);
        r[i] = x[i * xs] * (1.0f - (1.0f - p) * (1.0f - p));
    }

    pan += n * qs;
    position = p;
}
