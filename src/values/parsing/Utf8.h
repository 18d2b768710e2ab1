#pragma once

#include <cstddef>

namespace vm::detail
{

/** The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte); the scanners quote whole
 * characters. */
inline size_t utf8SequenceLength(unsigned char lead) noexcept
{
    if (lead >= 0xf0 && lead < 0xf8)
        return 4;
    if (lead >= 0xe0)
        return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0)
        return 2;
    return 1;
}

} // namespace vm::detail
