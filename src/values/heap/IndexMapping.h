#pragma once

#include <cstdint>

/**
    Maps an arbitrary index onto a table of `size` entries (the table
    operator's read modes): 0 reject (inside or -1), 1 wrap, 2 ping-pong (the
    ends repeat: 0 1 2 3 3 2 1 0 0 1 for four entries), 3 clamp; any other mode
    gives -1. A size below 1 maps every index to -1. Any thread, no allocation.
*/
class IndexMapping
{
public:
    enum Mode : std::int32_t
    {
        reject = 0,
        wrap = 1,
        pingPong = 2,
        clamp = 3
    };

    IndexMapping() noexcept = default;
    IndexMapping(std::int32_t size, std::int32_t mode) noexcept : size(size), mode(mode) {}

    void set(std::int32_t newSize, std::int32_t newMode) noexcept
    {
        size = newSize;
        mode = newMode;
    }

    std::int32_t getSize() const noexcept { return size; }
    std::int32_t getMode() const noexcept { return mode; }

    /** The mapped index in 0 .. size - 1, or -1. */
    std::int32_t map(std::int64_t index) const noexcept;

private:
    std::int32_t size = 0;
    std::int32_t mode = reject;
};
