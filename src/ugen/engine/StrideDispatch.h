#pragma once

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
    Writes y[i] = at(i) for i from 0 to n - 1. Whole groups of 16 go through a local array first: a
    loop of a fixed count into memory no input can share is one the compiler vectorises at -O2 without
    run-time alias checks, which a loop over n straight into y does not get.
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

} // namespace ugen
