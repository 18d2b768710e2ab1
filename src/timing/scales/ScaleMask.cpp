/*
 * Moves notes onto a scale or along it with integer arithmetic on a 12-bit mask. forceToScale
 * shifts the note to be relative to the root and uses the mask as it is, while stepInScale rotates
 * the mask to absolute pitch classes and walks semitones. Both calculate in 64 bits, so extreme
 * notes and step counts do not overflow, and fold only the final result into the MIDI range.
 */
#include "timing/scales/ScaleMask.h"

#include <cstdint>

namespace scale
{
namespace
{

std::int64_t pitchClass(std::int64_t note) noexcept
{
    // The remainder takes the sign of the note, so -1 first gives -1 and only the second step
    // makes it 11.
    return ((note % 12) + 12) % 12;
}

int fold(std::int64_t note) noexcept
{
    if (note < 0)
        return static_cast<int>(pitchClass(note));

    // 128 becomes 116 and 139 becomes 115; the pitch class survives because 127 and 115 are an
    // octave apart.
    if (note > 127)
        return static_cast<int>((note - 127) % 12 + 115);

    return static_cast<int>(note);
}

// The neighbour an off-scale pitch class tries first, or -1 to go straight to the scan.
int preferredNeighbour(std::int64_t pc) noexcept
{
    switch (pc)
    {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 3;
    case 8:
        return 9;
    case 9:
        return 8;
    case 10:
        return 11;
    case 11:
        return 10;
    default:
        return -1;
    }
}

std::int64_t forceRelative(Mask mask, std::int64_t rel) noexcept
{
    const auto pc = pitchClass(rel);
    if (mask.test(static_cast<size_t>(pc)))
        return rel;

    // Tried before the distance scan, which would settle a tie upwards: for pitch class 4 with
    // both 3 and 5 in the scale, the result is 3.
    const auto neighbour = preferredNeighbour(pc);
    if (neighbour >= 0 && mask.test(static_cast<size_t>(neighbour)))
        return rel + (neighbour - pc);

    // Eleven semitones reach every other pitch class, so only an empty mask gets past this loop.
    for (std::int64_t d = 1; d <= 11; ++d)
    {
        if (mask.test(static_cast<size_t>(pitchClass(rel + d))))
            return rel + d;
        if (mask.test(static_cast<size_t>(pitchClass(rel - d))))
            return rel - d;
    }

    return rel;
}

} // namespace

int foldNote(int note) noexcept
{
    return fold(note);
}

int forceToScale(Mask mask, int root, int note) noexcept
{
    const std::int64_t key = root < 0 ? 0 : (root > 11 ? 11 : root);
    return fold(key + forceRelative(mask, static_cast<std::int64_t>(note) - key));
}

int stepInScale(Mask mask, int root, int note, int steps) noexcept
{
    if (steps == 0)
        return forceToScale(mask, root, note);

    // A negative root becomes a huge unsigned number, for which rotateMask gives the empty mask.
    const auto absolute = rotateMask(mask, static_cast<unsigned int>(root));
    const auto perOctave = static_cast<std::int64_t>(absolute.count());
    if (perOctave == 0)
        return fold(note);

    // Scale notes repeat every octave, so all but the last partial octave of steps is one jump of whole
    // octaves; the rest lies within the next 12 semitones.
    const std::int64_t direction = steps > 0 ? 1 : -1;
    const auto count = steps > 0 ? static_cast<std::int64_t>(steps) : -static_cast<std::int64_t>(steps);
    // Subtracting 1 first keeps remaining between 1 and perOctave, so the walk ends on a scale
    // note. In a seven-note scale, 7 steps give 0 octaves and 7 remaining, 8 steps give 1 and 1.
    const auto octaves = (count - 1) / perOctave;
    auto remaining = (count - 1) % perOctave + 1;

    std::int64_t reached = note;
    for (int i = 0; i < 12 && remaining > 0; ++i)
    {
        reached += direction;
        if (absolute.test(static_cast<size_t>(pitchClass(reached))))
            --remaining;
    }

    return fold(reached + direction * 12 * octaves);
}

Mask rotateMask(Mask mask, unsigned int semitones) noexcept
{
    const auto bits = mask.to_ulong();
    // Bits pushed past 11 here come back through the right part: 2741 rotated by 7 is 2688 | 85 =
    // 2773. For 12, the left part is 0 and the right part is the whole mask.
    const unsigned long left = semitones <= 11 ? (bits << semitones) & 4095u : 0u;
    const unsigned long right = semitones >= 1 && semitones <= 12 ? bits >> (12 - semitones) : 0u;
    return Mask((left | right) & 4095u);
}

} // namespace scale
