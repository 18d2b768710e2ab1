/*
 * Reweights the sum and difference of a stereo pair and writes both channels in one pass.
 * prepare() settles the strides, whether the width is constant and whether the pair is silent;
 * render() picks a loop compiled for that combination and then moves the cursors by the chunk.
 * Where outputs and inputs do not lie apart in memory, results pass through small local groups
 * first.
 */
#include "ugen/mixing/UGWidenStereo.h"

#include "ugen/engine/StrideDispatch.h"
#include "ugen/mixing/PairWrite.h"

#include <cstring>

UGWidenStereo::UGWidenStereo()
{
    numInputs = 3;
    numOutputs = 2;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGWidenStereo::create()
{
    return std::make_unique<UGWidenStereo>();
}

void UGWidenStereo::declarePorts()
{
    for (int i = 0; i < 3; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &outLeft);
    outputs.bind(1, &outRight);
}

void UGWidenStereo::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        widthOffset = event.getFloat();
}

bool UGWidenStereo::prepare()
{
    for (int i = 0; i < 3; ++i)
        stride[i] = inputs[i].constant ? 0 : 1;

    widthConstant = inputs[2].constant;
    silentOutput = inputs[0].silent && inputs[1].silent;

    if (silentOutput)
    {
        outputs.markSilent(0);
        outputs.markSilent(1);
    }

    if (inputs[0].audioRate || inputs[1].audioRate)
    {
        outputs.markAudioRate(0);
        outputs.markAudioRate(1);
    }

    return true;
}

void UGWidenStereo::render(int n)
{
    if (silentOutput)
    {
        ++outLeft;
        ++outRight;
        return;
    }

    // Below a width of 1 the scale stays at 0.5, which also keeps the division away from w = -1;
    // both forms meet at 0.5 for w = 1. At w = 3 the scale is 0.25, so left becomes l - 0.5 r.
    auto scaleFor = [](float w) { return w + 1.0f < 2.0f ? 0.5f : 1.0f / (w + 1.0f); };
    // Cursors in locals, strides known at compile time; the cursors move on by the whole chunk.
    const float* left = in[0];
    const float* right = in[1];
    const float* width = in[2];
    const float offset = widthOffset;
    float* yl = outLeft;
    float* yr = outRight;

    auto run = [&](auto sl, auto sr, auto widthVaries)
    {
        // Read once, before this chunk writes any output; a varying width replaces both values per
        // sample.
        const float steadyWidth = *width + offset;
        const float steadyScale = scaleFor(steadyWidth);

        auto sample = [&](int i, float& toLeft, float& toRight)
        {
            float w = steadyWidth;
            float s = steadyScale;

            if constexpr (widthVaries)
            {
                w = width[i] + offset;
                s = scaleFor(w);
            }

            // Both inputs are read before either result is stored, so toLeft may refer to the very
            // sample that l or r came from.
            const float l = left[i * sl];
            const float r = right[i * sr];
            const float mid = s * (l + r);
            const float side = s * w * (r - l);
            toLeft = mid - side;
            toRight = mid + side;
        };

        if (ugen::readsApart(yl, n, left, sl) && ugen::readsApart(yl, n, right, sr) &&
            ugen::readsApart(yr, n, left, sl) && ugen::readsApart(yr, n, right, sr) &&
            (!widthVaries || (ugen::readsApart(yl, n, width, 1) && ugen::readsApart(yr, n, width, 1))))
        {
            ugen::writePairApart(yl, yr, n, sample);
            return;
        }

        // Whole groups through locals: see ugen::writeInGroups.
        constexpr int group = 16;
        int i = 0;

        for (; i + group <= n; i += group)
        {
            // Both channels of a group are complete before either is stored, so writing the left
            // output cannot change right samples the same group still needs.
            float gl[group], gr[group];

            for (int j = 0; j < group; ++j)
                sample(i + j, gl[j], gr[j]);

            std::memcpy(yl + i, gl, sizeof(gl));
            std::memcpy(yr + i, gr, sizeof(gr));
        }

        for (; i < n; ++i)
            sample(i, yl[i], yr[i]);
    };

    ugen::withStrides(stride[0], stride[1],
                      [&](auto sl, auto sr)
                      {
                          if (widthConstant)
                              run(sl, sr, std::false_type{});
                          else
                              run(sl, sr, std::true_type{});
                      });

    // The loops index from local copies, so the members move once, here; a stride of 0 leaves a
    // constant's cursor in place.
    for (int k = 0; k < 3; ++k)
        in[k] += n * stride[k];

    outLeft += n;
    outRight += n;
}
