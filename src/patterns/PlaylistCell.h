#pragma once

#include <cstdint>

/**
    What a sequencer does when a scene of the playlist is launched: play one of
    its patterns, continue, restart or stop. Always passed as an optional, so
    that an absent cell differs from every cell, pattern 0 included.
*/
struct PlaylistCell
{
    enum Type : std::int32_t
    {
        pattern = 0,
        continuePlaying = 1,
        restart = 2,
        stop = 3
    };

    /** 0 pattern, 1 continue, 2 restart, 3 stop; a loaded document may hold any other value. */
    std::int32_t type = pattern;

    /** Index of one of the sequencer's patterns; meaningful for type 0 only. */
    std::int32_t patternIndex = 0;

    /** The pattern index takes part only for pattern cells. */
    bool operator==(const PlaylistCell& other) const noexcept
    {
        return type == other.type && (type != pattern || patternIndex == other.patternIndex);
    }

    bool operator!=(const PlaylistCell& other) const noexcept { return !(*this == other); }
};

static_assert(sizeof(PlaylistCell) == 8, "a cell is two 32-bit integers");
