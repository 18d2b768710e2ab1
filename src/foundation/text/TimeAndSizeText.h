#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/**
    Texts of file times, durations and memory sizes, and the lengths behind
    them. Stateless; message thread or any thread that may allocate.
*/

/**
    The time in local time: "%x" (the locale's date) when dateOnly; otherwise
    "Today, %H:%M" on today's date, "Yesterday, %H:%M" on the day before today in
    the same year, else "%d %b %Y, %H:%M", with ":%S" appended when withSeconds.
    `now` decides what today is.
*/
juce::String formatFileTime(juce::Time time, bool dateOnly, bool withSeconds,
                            juce::Time now = juce::Time::getCurrentTime());

/** "59s", "2m05s", "1h02m05s" with units, else "59", "2:05", "1:02:05". */
juce::String formatDuration(int seconds, bool withUnits);

/** 60000000 / bpm, truncated; 0 for a tempo that is not above 0. */
int microsecondsPerQuarter(double bpm);

/** The last event's time in milliseconds, truncated, of a copy of the file converted from ticks to seconds.
 */
int midiFileLengthInMilliseconds(const juce::MidiFile& file);

/**
    The text's leading decimal integer times 1073741824 when the text holds "G",
    else 1048576 for "M", else 1024 for "K" (either case): "512K" gives 524288.
    Nothing readable (or a negative number) gives 0; the product saturates.
*/
std::uint64_t parseByteSize(const juce::String& text);

/** Divided by 1024 while at least 1024, with the unit stepping from "B" to "YB": 1536 gives "1 KB". */
juce::String formatByteSize(std::uint64_t bytes);
