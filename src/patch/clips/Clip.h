#pragma once

#include <cstdint>

namespace arrange
{

/** One clip of a sequencer's arrangement: which pattern plays, from when and for how long, in ticks. */
struct Clip
{
    int patternId = 0;
    std::int64_t start = 0;
    std::int64_t length = 0;

    bool operator==(const Clip& other) const noexcept
    {
        return patternId == other.patternId && start == other.start && length == other.length;
    }
};

} // namespace arrange
