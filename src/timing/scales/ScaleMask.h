#pragma once

#include <bitset>

/**
    Scale masks and the note functions on them. Bit i of a mask says that the
    pitch class i semitones above the root belongs to the scale; bit 0 is the
    root. Free of state: any thread, no allocation.
*/
namespace scale
{

using Mask = std::bitset<12>;

/** The root alone: what a new user scale starts with. */
inline const Mask rootOnlyMask{1};

/** Keeps the pitch class and brings the note into 0..127 (notes above 127 land in 115..126). */
int foldNote(int note) noexcept;

/**
    The nearest note of the scale in the key of root (clamped into 0..11),
    folded into 0..127. At equal distance the note above wins, except that pitch
    classes 2, 4, 9 and 11 go down to 1, 3, 8 and 10 when those are in the
    scale. An empty mask leaves the note as it is (folded).
*/
int forceToScale(Mask mask, int root, int note) noexcept;

/**
    The note `steps` scale notes above (or below, for negative steps) the note,
    which itself never counts; 0 steps forces the note onto the scale. Computed
    in closed form for any step count. A scale that is empty in that key (an
    empty mask, or a root outside 0..12) leaves the note as it is (folded).
*/
int stepInScale(Mask mask, int root, int note, int steps) noexcept;

/** The mask rotated upwards by n semitones for n in 0..12; the empty mask for any other n. */
Mask rotateMask(Mask mask, unsigned int semitones) noexcept;

} // namespace scale
