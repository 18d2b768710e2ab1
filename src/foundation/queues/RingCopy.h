#pragma once

#include <cstddef>
#include <cstring>

/** Copies into and out of a byte ring, splitting at the ring's end. */
namespace ringcopy
{

/** Copies `count` bytes to the ring from `slot` onward, continuing at slot 0
    when the ring's end is reached. count must not exceed ringSize. */
inline void write(char* ring, int ringSize, int slot, const void* source, int count) noexcept
{
    const int first = count < ringSize - slot ? count : ringSize - slot;
    std::memcpy(ring + slot, source, static_cast<std::size_t>(first));

    if (first < count)
        std::memcpy(ring, static_cast<const char*>(source) + first, static_cast<std::size_t>(count - first));
}

/** Copies `count` bytes out of the ring from `slot` onward, joining the two
    pieces when they wrap. count must not exceed ringSize. */
inline void read(const char* ring, int ringSize, int slot, void* destination, int count) noexcept
{
    const int first = count < ringSize - slot ? count : ringSize - slot;
    std::memcpy(destination, ring + slot, static_cast<std::size_t>(first));

    if (first < count)
        std::memcpy(static_cast<char*>(destination) + first, ring, static_cast<std::size_t>(count - first));
}

} // namespace ringcopy
