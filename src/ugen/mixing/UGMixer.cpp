#include "ugen/mixing/UGMixer.h"

#include <algorithm>
#include <cstring>

UGMixer::UGMixer()
{
    numInputs = maxInputs;
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGMixer::create()
{
    return std::make_unique<UGMixer>();
}

void UGMixer::declarePorts()
{
    for (int i = 0; i < maxInputs; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

const float* UGMixer::getInputCursor(int i) const noexcept
{
    return i >= 0 && i < maxInputs ? in[i] : nullptr;
}

int UGMixer::getInputStride(int i) const noexcept
{
    return i >= 0 && i < maxInputs && !inputs[i].constant ? 1 : 0;
}

bool UGMixer::prepare()
{
    activeCount = 0;

    // Only inputs with a source can be other than silent.
    for (int b = 0; b < inputs.getNumBound(); ++b)
    {
        const int i = inputs.getBound(b);
        const auto& input = inputs[i];

        if (!input.silent)
            active[activeCount++] = {i, input.constant ? 0 : 1};
    }

    if (activeCount == 0)
        outputs.markSilent(0);

    outputs.markAudioRate(0);
    return true;
}

namespace
{
/** Four samples in one register; the additions on it are the same as four scalar ones. */
using Four = float __attribute__((vector_size(16)));

inline Four loadFour(const float* x) noexcept
{
    Four v;
    std::memcpy(&v, x, sizeof(v));
    return v;
}
} // namespace

void UGMixer::render(int n)
{
    if (activeCount == 0)
    {
        ++out;
        return;
    }

    // Each input's first sample of the chunk; a constant's value is spread over a row of a whole group
    // and read like a signal's samples, from the same row for every group.
    constexpr int group = 32;
    const float* base[maxInputs];
    int step[maxInputs];

    for (int k = 0; k < activeCount; ++k)
    {
        const auto [input, stride] = active[k];
        base[k] = in[input];
        step[k] = stride;

        if (stride == 0)
        {
            std::fill(held[k], held[k] + group, *in[input]);
            base[k] = held[k];
        }
    }

    // Groups of 32 samples summed in eight registers, input after input: each sample's sum is taken in
    // input order, as the per-sample sum is, and eight independent sums keep the adder busy.
    float* y = out;
    int i = 0;

    for (; i + group <= n; i += group)
    {
        Four sum[group / 4];
        const float* x = base[0] + step[0] * i;

#pragma GCC unroll 8
        for (int j = 0; j < group / 4; ++j)
            sum[j] = loadFour(x + 4 * j);

        for (int k = 1; k < activeCount; ++k)
        {
            x = base[k] + step[k] * i;

#pragma GCC unroll 8
            for (int j = 0; j < group / 4; ++j)
                sum[j] += loadFour(x + 4 * j);
        }

        std::memcpy(y + i, sum, sizeof(sum));
    }

    for (; i < n; ++i)
    {
        float sum = base[0][step[0] * i];

        for (int k = 1; k < activeCount; ++k)
            sum += base[k][step[k] * i];

        y[i] = sum;
    }

    for (int k = 0; k < activeCount; ++k)
        in[active[k].input] += n * active[k].stride;

    out = y + n;
}

void UGMixer::renderOne()
{
    if (activeCount == 0)
    {
        ++out;
        return;
    }

    // Inside a feedback loop an input may read the held value this very sample overwrites: the sum is
    // complete before it is written.
    float sum = 0.0f;

    for (int k = 0; k < activeCount; ++k)
    {
        const auto [input, stride] = active[k];
        sum = k == 0 ? *in[input] : sum + *in[input];
        in[input] += stride;
    }

    *out++ = sum;
}
