/*
 * Feeds note-ons and note-offs to HeldNotes and checks that the count per note, the total per
 * channel and the emptiness answer still agree. Each test builds its own object, so the tests
 * share no state. One of them also reads the object's raw bytes and therefore depends on its
 * memory layout, not just on its answers.
 */
#include "timing/midi/HeldNotes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{

TEST(HeldNotes, aCounterSaturatesAtFifteen)
{
    HeldNotes notes;

    // One note-on more than a four-bit counter can hold. The sixteenth raises neither the note's
    // count nor the channel's total, so a single note-off then leads to 14, not 15.
    for (int i = 0; i < 16; ++i)
        notes.noteOn(64, 3);

    EXPECT_EQ(notes.count(64, 3), 15);
    EXPECT_EQ(notes.numHeldOnChannel(3), 15);

    notes.noteOff(64, 3);
    EXPECT_EQ(notes.count(64, 3), 14);
    EXPECT_EQ(notes.numHeldOnChannel(3), 14);
}

TEST(HeldNotes, neighbouringNotesShareAByteWithoutDisturbingEachOther)
{
    HeldNotes notes;
    notes.noteOn(60, 1);
    notes.noteOn(61, 1);
    notes.noteOn(61, 1);

    EXPECT_EQ(notes.count(60, 1), 1);
    EXPECT_EQ(notes.count(61, 1), 2);

    // Channel 1's counters follow the 64 bytes of totals and flags: note 60 sits in the high nibble
    // of their byte 30, note 61 in its low nibble.
    unsigned char bytes[sizeof(HeldNotes)];
    std::memcpy(bytes, &notes, sizeof(HeldNotes));
    // Note 60 was struck once and note 61 twice, which gives the nibbles 1 and 2; 60 / 2 is byte
    // 30.
    EXPECT_EQ(bytes[64 + 30], 0x12);

    notes.noteOff(60, 1);
    EXPECT_EQ(notes.count(61, 1), 2);
}

TEST(HeldNotes, aNoteOffOfANoteNotHeldChangesNothing)
{
    HeldNotes notes;
    notes.noteOff(10, 2);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(notes.numHeldOnChannel(2), 0);
}

TEST(HeldNotes, emptinessIsRefreshedAfterACounterDropsToZero)
{
    HeldNotes notes;
    notes.noteOn(60, 1);
    EXPECT_FALSE(notes.isEmpty());
    notes.noteOff(60, 1);
    EXPECT_TRUE(notes.isEmpty());

    notes.noteOn(20, 16);
    EXPECT_FALSE(notes.isEmpty());

    notes.clear();
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(notes.count(20, 16), 0);
}

TEST(HeldNotes, releasingAllEmitsOneNoteOffPerHeldCount)
{
    HeldNotes notes;
    notes.noteOn(60, 1);
    notes.noteOn(60, 1);
    notes.noteOn(5, 16);

    std::vector<std::pair<int, int>> offs;
    notes.releaseAll([&offs](int note, int channel) { offs.emplace_back(note, channel); });

    // A note held twice gets two note-offs, and channel 1 comes before channel 16 although its
    // notes are higher.
    EXPECT_EQ(offs, (std::vector<std::pair<int, int>>{{60, 1}, {60, 1}, {5, 16}}));
    EXPECT_TRUE(notes.isEmpty());
}

TEST(HeldNotes, copiesAreIndependentValues)
{
    HeldNotes a;
    a.noteOn(1, 1);
    HeldNotes b = a;
    b.noteOn(1, 1);
    EXPECT_EQ(a.count(1, 1), 1);
    EXPECT_EQ(b.count(1, 1), 2);
}

TEST(HeldNotes, channelsAndNotesOutsideTheirRangesAreIgnored)
{
    HeldNotes notes;
    notes.noteOn(128, 1);
    notes.noteOn(-1, 1);
    // Channels count from 1 to 16, so 0 and 17 are the nearest values outside.
    notes.noteOn(60, 0);
    notes.noteOn(60, 17);
    EXPECT_EQ(notes.count(128, 1), 0);
    EXPECT_EQ(notes.numHeldOnChannel(0), 0);
    EXPECT_EQ(notes.numHeldOnChannel(1), 0);
}

} // namespace
