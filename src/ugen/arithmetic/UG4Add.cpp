/*
 * Sums four inputs, using a block loop specialised for the mix of constant and moving inputs.
 * Prepare turns the four strides into a bit mask and looks up the matching renderSum instance,
 * which render calls through a member pointer. The cursors bound in declarePorts are shared by the
 * block and per-sample paths, and both leave them at the next sample to read.
 */
#include "ugen/arithmetic/UG4Add.h"

#include "ugen/engine/StrideDispatch.h"
#include "ugen/engine/UnitGeneratorLibrary.h"

UG4Add::UG4Add()
{
    numInputs = 4;
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UG4Add::create()
{
    return std::make_unique<UG4Add>();
}

void UG4Add::declarePorts()
{
    for (int i = 0; i < 4; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

template <int Strides>
void UG4Add::renderSum(int n) noexcept
{
    // The strides (bit k set: input k is a signal) known at compile time and the cursors in locals:
    // each sample is ((in0 + in1) + in2) + in3 in a loop that vectorises (see ugen::writeInGroups).
    constexpr int s0 = Strides & 1, s1 = (Strides >> 1) & 1, s2 = (Strides >> 2) & 1, s3 = (Strides >> 3) & 1;
    const float *a = in[0], *b = in[1], *c = in[2], *d = in[3];
    const bool apart = ugen::readsApart(out, n, a, s0) && ugen::readsApart(out, n, b, s1) &&
                       ugen::readsApart(out, n, c, s2) && ugen::readsApart(out, n, d, s3);
    // A stride of 0 makes the index 0 for the whole block, so a constant input repeats its first
    // sample.
    ugen::writeBlock(out, n, apart, [&](int i) { return ((a[i * s0] + b[i * s1]) + c[i * s2]) + d[i * s3]; });
    // The members are written back once the loop is done, so the next chunk continues from here;
    // constant inputs stay put.
    in[0] = a + n * s0;
    in[1] = b + n * s1;
    in[2] = c + n * s2;
    in[3] = d + n * s3;
    out += n;
}

template <std::size_t... K>
constexpr auto UG4Add::makeSums(std::index_sequence<K...>)
{
    // Entry K holds the instance for mask K, which is what lets prepare index the table directly.
    return std::array<Sum, sizeof...(K)>{{&UG4Add::renderSum<static_cast<int>(K)>...}};
}

bool UG4Add::prepare()
{
    bool silent = true, constant = true, audio = false;

    for (int i = 0; i < 4; ++i)
    {
        stride[i] = inputs[i].constant ? 0 : 1;
        silent = silent && inputs[i].silent;
        constant = constant && inputs[i].constant;
        audio = audio || inputs[i].audioRate;
    }
    outputs.mark(0, silent, constant, audio);

    variant = silent ? Variant::silent : (constant ? Variant::constant : Variant::sum);
    static constexpr auto sums = makeSums(std::make_index_sequence<16>());
    // Strides 1, 0, 1, 0 give 1 | 4 = 5, the instance where in0 and in2 move.
    sum = sums[static_cast<std::size_t>(stride[0] | stride[1] << 1 | stride[2] << 2 | stride[3] << 3)];
    return true;
}

void UG4Add::render(int n)
{
    switch (variant)
    {
    case Variant::none:
    case Variant::silent:
        ++out;
        break;

    case Variant::constant:
        *out++ = in[0][0] + in[1][0] + in[2][0] + in[3][0];
        break;

    case Variant::sum:
        (this->*sum)(n);
        break;
    }
}

void UG4Add::renderOne()
{
    // This local hides the member pointer of the same name. The inputs are added in the same order
    // as in the block loop, which matters for float rounding.
    const float sum = *in[0] + *in[1] + *in[2] + *in[3];

    for (int k = 0; k < 4; ++k)
        in[k] += stride[k];

    *out++ = sum + ugen::denormalGuard;
}
