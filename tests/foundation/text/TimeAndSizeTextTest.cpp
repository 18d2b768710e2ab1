/*
 * Checks the texts for file times, durations and byte sizes, and the tempo and length calculations
 * for MIDI files. The file time tests pass in their own "now", so the results do not depend on the
 * day they run. Values that do not divide evenly are cut off, not rounded.
 */
#include "foundation/text/TimeAndSizeText.h"

#include <gtest/gtest.h>

namespace
{

// Months count from 0, as in juce::Time, and the last argument selects local time.
juce::Time localTime(int year, int month, int day, int hours, int minutes, int seconds)
{
    return juce::Time(year, month, day, hours, minutes, seconds, 0, true);
}

TEST(TimeAndSizeText, fileTimesNameTodayAndYesterday)
{
    auto now = localTime(2026, 5, 17, 15, 0, 0); // 17 June 2026 (months count from 0)

    EXPECT_EQ(formatFileTime(localTime(2026, 5, 17, 9, 5, 7), false, false, now), "Today, 09:05");
    EXPECT_EQ(formatFileTime(localTime(2026, 5, 17, 9, 5, 7), false, true, now), "Today, 09:05:07");
    EXPECT_EQ(formatFileTime(localTime(2026, 5, 16, 23, 59, 0), false, false, now), "Yesterday, 23:59");
    EXPECT_EQ(formatFileTime(localTime(2026, 5, 15, 8, 0, 0), false, false, now), "15 Jun 2026, 08:00");
    // 16 June is the day before "now" in the calendar but a year earlier, so comparing the day
    // alone would wrongly say "Yesterday".
    EXPECT_EQ(formatFileTime(localTime(2025, 5, 16, 8, 0, 0), false, true, now), "16 Jun 2025, 08:00:00");

    // The last day of the year before is not "Yesterday": only days of the same year are.
    auto newYear = localTime(2027, 0, 1, 10, 0, 0);
    EXPECT_EQ(formatFileTime(localTime(2026, 11, 31, 10, 0, 0), false, false, newYear), "31 Dec 2026, 10:00");

    auto time = localTime(2026, 5, 16, 8, 0, 0);
    // The first flag wins over both the day names and the seconds. The expected text is computed
    // because %x depends on the locale.
    EXPECT_EQ(formatFileTime(time, true, true, now), time.formatted("%x"));
}

TEST(TimeAndSizeText, durationsWithAndWithoutUnits)
{
    struct Case
    {
        int seconds;
        const char* withUnits;
        const char* plain;
    };

    // Once a larger unit is shown, the smaller ones are padded to two digits and kept at zero:
    // 3605 is 1h00m05s.
    for (auto c :
         {Case{0, "0s", "0"}, Case{59, "59s", "59"}, Case{60, "1m00s", "1:00"}, Case{125, "2m05s", "2:05"},
          Case{3600, "1h00m00s", "1:00:00"}, Case{3605, "1h00m05s", "1:00:05"},
          Case{3725, "1h02m05s", "1:02:05"}, Case{36000, "10h00m00s", "10:00:00"}})
    {
        EXPECT_EQ(formatDuration(c.seconds, true), c.withUnits);
        EXPECT_EQ(formatDuration(c.seconds, false), c.plain);
    }
}

TEST(TimeAndSizeText, microsecondsPerQuarterTruncates)
{
    EXPECT_EQ(microsecondsPerQuarter(120.0), 500000);
    // 60000000 / 7 is 8571428.57, and the fraction is dropped.
    EXPECT_EQ(microsecondsPerQuarter(7.0), 8571428);
    EXPECT_EQ(microsecondsPerQuarter(0.0), 0);
}

TEST(TimeAndSizeText, midiFileLengthIsTheLastEventInMilliseconds)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote(960);

    juce::MidiMessageSequence track;
    auto tempo = juce::MidiMessage::tempoMetaEvent(500000); // 120 BPM
    tempo.setTimeStamp(0);
    track.addEvent(tempo);
    track.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    track.addEvent(juce::MidiMessage::noteOff(1, 60), 960 * 3 + 480); // 3.5 quarters
    file.addTrack(track);

    // 3.5 quarters of 500 ms each make 1750.
    EXPECT_EQ(midiFileLengthInMilliseconds(file), 1750);
    EXPECT_EQ(file.getLastTimestamp(), 960 * 3 + 480.0); // the original keeps its ticks
}

TEST(TimeAndSizeText, byteSizesParseWithTheirUnitLetter)
{
    struct Case
    {
        const char* text;
        std::uint64_t expected;
    };

    // Only the whole part of the number counts, so "1.5M" is one megabyte of 1048576 bytes.
    // Negative sizes and text without digits give 0, and a size too large for 64 bits stops at the
    // maximum.
    for (auto c :
         {Case{"512K", 524288}, Case{"2 gb", 2147483648ull}, Case{"1.5M", 1048576}, Case{" 100", 100},
          Case{"mb", 0}, Case{"-5K", 0}, Case{"99999999999999999999G", UINT64_MAX}})
        EXPECT_EQ(parseByteSize(c.text), c.expected) << c.text;
}

TEST(TimeAndSizeText, byteSizesFormatInTheLargestWholeUnit)
{
    EXPECT_EQ(formatByteSize(0), "0 B");
    EXPECT_EQ(formatByteSize(1023), "1023 B");
    EXPECT_EQ(formatByteSize(1536), "1 KB");
    EXPECT_EQ(formatByteSize(1048576), "1 MB");
    // 2^64 - 1 is just under 16 * 2^60, so the whole part is 15.
    EXPECT_EQ(formatByteSize(UINT64_MAX), "15 EB");
}

} // namespace
