#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ugen
{

/**
    Calls f with the stride of an input cursor (0 for a constant, 1 for a signal) as a compile-time
    constant, so that a block loop indexing x[i * stride] is a plain loop the compiler can vectorise.
*/
template <typename F>
inline void withStride(int stride, F&& f)
{
    if (stride == 0)
        f(std::integral_constant<int, 0>{});
    else
        f(std::integral_constant<int, 1>{});
}

/** The same for two cursors at once. */
template <typename F>
inline void withStrides(int first, int second, F&& f)
{
    withStride(first, [&](auto a) { withStride(second, [&](auto b) { f(a, b); }); });
}

/**
    True when the n samples written from y share no sample with what a cursor x of that stride reads in
    the same n samples (one sample for stride 0). Buffers of different modules never overlap, but modules
    of one id in different chains share theirs, so a reader can be handed its own output.
*/
inline bool readsApart(const float* y, int n, const float* x, int stride) noexcept
{
    const auto from = reinterpret_cast<std::uintptr_t>(x), to = reinterpret_cast<std::uintptr_t>(y);
    const auto span = sizeof(float) * static_cast<std::size_t>(stride != 0 ? n : 1);
    return from + span <= to || to + sizeof(float) * static_cast<std::size_t>(n) <= from;
}

/**
    Writes y[i] = at(i) for i from 0 to n - 1, in whole groups of 16 and the rest: a loop of a fixed count
    is one the compiler vectorises at -O2, where a loop over n is not. Each group goes through a local
    array, which no input of at can share, so that the group's loop needs no run-time alias checks; that
    costs a store and a load per sample, which writeApart saves where the inputs are known to be elsewhere.
*/
template <typename At>
inline void writeInGroups(float* y, int n, At&& at) noexcept
{
    constexpr int group = 16;
    int i = 0;

    for (; i + group <= n; i += group)
    {
        float values[group];

        for (int j = 0; j < group; ++j)
            values[j] = at(i + j);

        std::memcpy(y + i, values, sizeof(values));
    }

    for (; i < n; ++i)
        y[i] = at(i);
}

/** writeInGroups straight into y, which no input of at may share (see readsApart). */
template <typename At>
inline void writeApart(float* __restrict y, int n, At&& at) noexcept
{
    constexpr int group = 16;
    int i = 0;

    for (; i + group <= n; i += group)
    {
        // Unrolled to straight vector code: for the cheapest kernels the four-pass loop inside
        // each group cost about as much as their arithmetic.
#pragma GCC ivdep
#pragma GCC unroll 4
        for (int j = 0; j < group; ++j)
            y[i + j] = at(i + j);
    }

    for (; i < n; ++i)
        y[i] = at(i);
}

/** writeApart when apart, else writeInGroups. */
template <typename At>
inline void writeBlock(float* y, int n, bool apart, At&& at) noexcept
{
    if (apart)
        writeApart(y, n, at);
    else
        writeInGroups(y, n, at);
}

} // namespace ugen
