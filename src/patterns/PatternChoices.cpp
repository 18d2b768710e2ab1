/*
 * Fixed text tables in which the position of an entry is its meaning: a stored index selects the
 * text, so inserting or reordering entries gives stored values another meaning. The lengths are
 * repeated in the header and as plain counts where converters and enum attributes are built, and
 * have to change together.
 */
#include "patterns/PatternChoices.h"

namespace patternChoices
{

const char* const durations[21] = {"8/1",  "7/1",   "6/1",  "5/1",   "4/1",  "3/1",   "2/1",
                                   "1/1",  "1/2",   "1/2t", "1/4",   "1/4t", "1/8",   "1/8t",
                                   "1/16", "1/16t", "1/32", "1/32t", "1/64", "1/64t", "1/128"};

// Runs index for index with durations up to "1/128" at 20, with the first eight worded as bars;
// "Off" is the extra last entry, 21.
const char* const quantizations[22] = {"8 bars", "7 bars", "6 bars", "5 bars", "4 bars", "3 bars",
                                       "2 bars", "1 bar",  "1/2",    "1/2t",   "1/4",    "1/4t",
                                       "1/8",    "1/8t",   "1/16",   "1/16t",  "1/32",   "1/32t",
                                       "1/64",   "1/64t",  "1/128",  "Off"};

const char* const directions[9] = {"Forward",  "Reverse",           "Random",           "Alternate", "Pendulum",
                                   "Reverse Alternate", "Reverse Pendulum", "Brownian", "Stationary"};

const char* const controls[5] = {"Restart", "Gate", "Toggle", "One-Shot", "One-Step"};

// A run cut out of durations: index 0 here is index 10 there, and 7 is 17.
const char* const swingBases[8] = {"1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t"};

const char* const tonics[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

const char* const ranges[5] = {"+/- 1 Octave", "+/- 2 Octaves", "+/- 3 Octaves", "+/- 4 Octaves",
                               "Full MIDI Range"};

} // namespace patternChoices
