#pragma once

namespace ugen
{

/**
    The two-output form of writeApart (see StrideDispatch.h): at(i, a[i], b[i]) for i from 0 to n - 1,
    in whole groups of 16, straight into a and b, which no input of at may share. at must give each i
    its value alone (no state carried from one sample to the next): the rest after the whole groups is
    one more group that ends at n, writing again what the last whole group wrote.
*/
template <typename At>
inline void writePairApart(float* __restrict a, float* __restrict b, int n, At&& at) noexcept
{
    constexpr int group = 16;
    int i = 0;

    for (; i + group <= n; i += group)
    {
#pragma GCC ivdep
#pragma GCC unroll 4
        for (int j = 0; j < group; ++j)
            at(i + j, a[i + j], b[i + j]);
    }

    if (i == n)
        return;

    if (n < group)
    {
        for (; i < n; ++i)
            at(i, a[i], b[i]);

        return;
    }

    i = n - group;

#pragma GCC ivdep
#pragma GCC unroll 4
    for (int j = 0; j < group; ++j)
        at(i + j, a[i + j], b[i + j]);
}

} // namespace ugen
