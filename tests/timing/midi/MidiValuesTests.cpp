/*
 * Checks the note names, key colours and range tests at their edges, including negative numbers.
 */
#include "timing/midi/MidiValues.h"

#include <gtest/gtest.h>

namespace
{

TEST(MidiValues, noteNamesUseTheOctaveOffsetAndFloorTheOctave)
{
    struct Case
    {
        int note;
        bool sharps;
        const char* name;
    };

    // The octave is floor(note / 12) - 5 + 3, so 60 gives 3 and -1 gives -3. Rounding towards zero
    // would put -1 into octave -2.
    for (auto c : {Case{60, true, "C3"}, Case{61, true, "C#3"}, Case{61, false, "Db3"}, Case{0, true, "C-2"},
                   Case{127, true, "G8"}, Case{-1, true, "B-3"}, Case{70, false, "Bb3"}})
        EXPECT_EQ(midi::noteName(c.note, c.sharps, 3), c.name) << c.note;
}

TEST(MidiValues, whiteKeysAreFoundAlsoBelowZero)
{
    // A plain C++ remainder is negative here; -1 has to count as 11, a B.
    for (int note : {-12, -1, 0, 64, 71})
        EXPECT_TRUE(midi::isWhiteKey(note)) << note;

    for (int note : {-2, 1, 70})
        EXPECT_FALSE(midi::isWhiteKey(note)) << note;
}

TEST(MidiValues, rangeTestsTreatNegativeValuesAsOutOfRange)
{
    EXPECT_FALSE(midi::isValidChannel(0));
    EXPECT_FALSE(midi::isValidChannel(17));
    // As unsigned, -1 is a huge number, so the upper limit rejects it.
    EXPECT_FALSE(midi::isValidChannel(static_cast<unsigned>(-1)));
    EXPECT_TRUE(midi::isValidChannel(16));
    EXPECT_TRUE(midi::isValidPitchBend(16383));
    EXPECT_FALSE(midi::isValidPitchBend(16384));
    EXPECT_TRUE(midi::isValidKey(127));
    EXPECT_FALSE(midi::isValidVelocity(128));
    EXPECT_TRUE(midi::isValidSongPosition(0));
}

} // namespace
