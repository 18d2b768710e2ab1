#include "timing/time/TickFollower.h"

namespace metre
{

TickRange TickFollower::advance(std::int64_t tick) noexcept
{
    // Beyond this distance a move is a relocation rather than a late or early block.
    constexpr std::int64_t maxDrift = 41;

    if (!started)
    {
        started = true;
        next = tick + 1;
        return TickRange::single(tick);
    }

    if (tick == next)
    {
        next = tick + 1;
        return TickRange::span(tick, tick + 1);
    }

    const auto distance = next > tick ? next - tick : tick - next;
    if (distance > maxDrift)
    {
        next = tick + 1;
        return TickRange::single(tick);
    }

    if (tick > next)
    {
        const auto range = TickRange::span(next, tick + 1);
        next = tick + 1;
        return range;
    }

    return {};
}

} // namespace metre
