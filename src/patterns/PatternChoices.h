#pragma once

/**
    The texts of the patterns' enumerations, by stored index. The containers
    build their converters over them; editors and mappings show them.
*/
namespace patternChoices
{

/** "duration": "8/1" .. "1/128" (21). */
extern const char* const durations[21];
/** "quantize": "8 bars" .. "1/128", then "Off" (22). */
extern const char* const quantizations[22];
/** "direction" (9): "Forward" .. "Stationary". */
extern const char* const directions[9];
/** "control" (5): "Restart" .. "One-Step". */
extern const char* const controls[5];
/** "swingBase" (8): "1/4" .. "1/32t". */
extern const char* const swingBases[8];
/** "tonic" (12): "C" .. "B". */
extern const char* const tonics[12];
/** "range" (5): "+/- 1 Octave" .. "Full MIDI Range". */
extern const char* const ranges[5];

} // namespace patternChoices
