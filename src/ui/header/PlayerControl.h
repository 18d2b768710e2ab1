#pragma once

#include <optional>

/**
    The header's way to the standalone program's player: its tempo and the
    commands that move it. Inside a plug-in host there is no player; then
    reads give nothing and commands do nothing. Message thread.
*/
class PlayerControl
{
public:
    virtual ~PlayerControl() = default;

    /** The tempo of the player's current position; empty without a player. */
    virtual std::optional<double> getTempo() const = 0;
    /** Queues a tempo change; false without a player. */
    virtual bool setTempo(double bpm) = 0;
    /** Queues a move to a position in quarter notes; false without a player. */
    virtual bool setPosition(double quarterNotes) = 0;

    /** The program's one control over the process-wide standalone player. */
    static PlayerControl& standalone();
};
