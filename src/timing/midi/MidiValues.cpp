/*
 * Judges MIDI numbers by range and turns note numbers into key colours and names, keeping no state
 * between calls.
 */
#include "timing/midi/MidiValues.h"

namespace midi
{

bool isWhiteKey(int note) noexcept
{
    // A C++ remainder takes the sign of the dividend: -1 % 12 is -1, and adding 12 before the
    // second remainder gives 11, a B.
    const int pitchClass = ((note % 12) + 12) % 12;
    return pitchClass == 0 || pitchClass == 2 || pitchClass == 4 || pitchClass == 5 || pitchClass == 7 ||
           pitchClass == 9 || pitchClass == 11;
}

bool isValidChannel(unsigned channel) noexcept
{
    return channel >= 1 && channel <= 16;
}

bool isValidKey(unsigned value) noexcept
{
    return value <= 127;
}

bool isValidVelocity(unsigned value) noexcept
{
    return value <= 127;
}

bool isValidPitchBend(unsigned value) noexcept
{
    return value <= 16383;
}

bool isValidSongPosition(unsigned value) noexcept
{
    return value <= 16383;
}

std::string noteName(int note, bool useSharps, int octaveOffset)
{
    static const char* const sharps[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static const char* const flats[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

    int pitchClass = note % 12;
    int octave = note / 12 - 5 + octaveOffset;

    // Division rounds toward zero, so negative notes need a floor correction: note -1 with offset
    // 3 starts at -1 and octave -2, and becomes 11 and -3, "B-3".
    if (pitchClass < 0)
    {
        pitchClass += 12;
        --octave;
    }

    return std::string(useSharps ? sharps[pitchClass] : flats[pitchClass]) + std::to_string(octave);
}

} // namespace midi
