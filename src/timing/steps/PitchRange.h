#pragma once

/**
    The notes a mono sequencer's "range" choice spans around the tonic: range
    0 to 3 are one to four octaves either side of the tonic's octave above
    middle C, anything else the full MIDI range. Any thread.
*/

/** tonic + 48, 36, 24 or 12 for the ranges 0 to 3; 0 for any other range. */
int pitchRangeLowestNote(int rangeIndex, int tonic) noexcept;

/** tonic + 72, 84, 96 or 108 for the ranges 0 to 3; 127 for any other range. */
int pitchRangeHighestNote(int rangeIndex, int tonic) noexcept;
