#pragma once

#include <cstdint>

namespace metre
{

/** What a tick follower asks its owner to process. */
struct TickRange
{
    enum Kind : std::int32_t
    {
        nothing = 0,
        jump = 1,      // relocate, then process the single tick `from`
        contiguous = 2 // process from `from` up to, not including, `to`
    };

    static TickRange single(std::int64_t tick) noexcept { return {jump, tick, tick + 1}; }
    static TickRange span(std::int64_t from, std::int64_t to) noexcept { return {contiguous, from, to}; }

    std::int32_t kind = nothing;
    std::int64_t from = 0;
    std::int64_t to = 0;
};

/**
    Turns successive play positions into ranges of ticks to process: steps of up
    to 41 ticks forward deliver the skipped ticks together, bigger moves are
    jumps, small steps back deliver nothing. Owned by one player on one thread.
*/
class TickFollower
{
public:
    TickRange advance(std::int64_t tick) noexcept;

    /** The next position is treated as a jump. */
    void reset() noexcept { started = false; }

private:
    bool started = false;
    std::int64_t next = 0;
};

} // namespace metre
