#include "ugen/mixing/UGMixer.h"

#include <array>
#include <cstring>
#include <utility>

UGMixer::UGMixer()
{
    numInputs = maxInputs;
    numOutputs = 1;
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

template <int K>
void UGMixer::sum(int n) noexcept
{
    // Cursors and strides in locals; the list keeps them advanced for per-sample calls.
    const float* c[K];
    int s[K];

    for (int k = 0; k < K; ++k)
    {
        c[k] = active[k].cursor;
        s[k] = active[k].stride;
    }

    for (int i = 0; i < n; ++i)
    {
        float acc = *c[0];
        c[0] += s[0];

        for (int k = 1; k < K; ++k)
        {
            acc += *c[k];
            c[k] += s[k];
        }

        *out++ = acc;
    }

    for (int k = 0; k < K; ++k)
        active[k].cursor = c[k];
}

template <std::size_t... K>
constexpr auto UGMixer::makeVariants(std::index_sequence<K...>)
{
    return std::array<Variant, sizeof...(K)>{{&UGMixer::sum<static_cast<int>(K) + 1>...}};
}

bool UGMixer::prepare()
{
    activeCount = 0;

    for (int i = 0; i < maxInputs; ++i)
    {
        const auto& input = inputs[i];

        if (!input.silent)
            active[activeCount++] = {in[i], input.constant ? 0 : 1};
    }

    static constexpr auto variants = makeVariants(std::make_index_sequence<maxInputs>());

    if (activeCount == 0)
    {
        variant = nullptr;
        outputs.markSilent(0);
    }
    else
    {
        variant = variants[static_cast<std::size_t>(activeCount - 1)];
    }

    outputs.markAudioRate(0);
    return true;
}

void UGMixer::render(int n)
{
    if (variant == nullptr)
    {
        ++out;
        return;
    }

    // Input by input over groups of samples, each sample's sum still taken in input order, so it is the
    // same as the per-sample sum. A group of fixed length summed in a local is a loop the compiler
    // vectorises without run-time alias checks (see ugen::writeInGroups).
    float* y = out;
    constexpr int group = 16;
    int i = 0;

    auto addInto = [this](float* acc, int from, int length)
    {
        for (int k = 0; k < activeCount; ++k)
        {
            const Active a = active[k];

            if (a.stride == 0)
            {
                const float v = *a.cursor;

                if (k == 0)
                    for (int j = 0; j < length; ++j)
                        acc[j] = v;
                else
                    for (int j = 0; j < length; ++j)
                        acc[j] += v;
            }
            else
            {
                const float* x = a.cursor + from;

                if (k == 0)
                    for (int j = 0; j < length; ++j)
                        acc[j] = x[j];
                else
                    for (int j = 0; j < length; ++j)
                        acc[j] += x[j];
            }
        }
    };

    for (; i + group <= n; i += group)
    {
        float acc[group];
        addInto(acc, i, group);
        std::memcpy(y + i, acc, sizeof(acc));
    }

    if (i < n)
    {
        float acc[group];
        addInto(acc, i, n - i);
        std::memcpy(y + i, acc, sizeof(float) * static_cast<std::size_t>(n - i));
    }

    for (int k = 0; k < activeCount; ++k)
        active[k].cursor += n * active[k].stride;

    out = y + n;
}

void UGMixer::renderOne()
{
    // Inside a feedback loop an input may read the held value this very sample overwrites.
    if (variant == nullptr)
        ++out;
    else
        (this->*variant)(1);
}
