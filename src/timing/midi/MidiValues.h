#pragma once

#include <string>

/** Small stateless judgements and names of MIDI values; safe on any thread. */
namespace midi
{

/** True for C, D, E, F, G, A and B, also for negative notes. */
bool isWhiteKey(int note) noexcept;

/** The range tests take unsigned values, so a negative argument is out of range. */
bool isValidChannel(unsigned channel) noexcept;
bool isValidKey(unsigned value) noexcept;
/** Also used for controller numbers and values and for pressures. */
bool isValidVelocity(unsigned value) noexcept;
bool isValidPitchBend(unsigned value) noexcept;
bool isValidSongPosition(unsigned value) noexcept;

/** The note's name and octave, octave floor(note / 12) - 5 + offset: (60, true, 3) gives "C3". */
std::string noteName(int note, bool useSharps, int octaveOffset);

} // namespace midi
