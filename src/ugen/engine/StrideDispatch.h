#pragma once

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

} // namespace ugen
