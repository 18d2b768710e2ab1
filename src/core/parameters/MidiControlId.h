#pragma once

/**
    A MIDI control source of a host parameter: {controller number 0..127, kind 1}
    for a controller message; {-1, 1} stands for no controller.
*/
struct MidiControlId
{
    static constexpr int controllerKind = 1;

    int number = -1;
    int kind = controllerKind;

    static constexpr MidiControlId none() noexcept { return {-1, controllerKind}; }
    static constexpr MidiControlId controller(int number) noexcept { return {number, controllerKind}; }

    constexpr bool operator==(const MidiControlId& other) const noexcept
    {
        return number == other.number && kind == other.kind;
    }
    constexpr bool operator!=(const MidiControlId& other) const noexcept { return !operator==(other); }
};
