/*
 * Runs the same events through MidiAppender and through JUCE's own MidiBuffer calls and compares
 * the raw bytes of the two buffers. The appender works on a buffer it does not own and relies on
 * knowing the time of the last event in it. The later tests therefore change, swap or clear the
 * buffer between additions and check that new events still land in time order.
 */
#include "timing/midi/MidiAppender.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Added
{
    std::vector<juce::uint8> bytes;
    int position;
};

// The raw data includes each event's time and length, so a difference in order, timing or cut
// length shows up in the comparison.
std::vector<juce::uint8> bytesOf(const juce::MidiBuffer& buffer)
{
    return {buffer.data.begin(), buffer.data.end()};
}

/** The same events through the appender and through addEvent() give the same buffer, byte for byte. */
TEST(MidiAppender, FillsTheBufferExactlyAsAddEventDoes)
{
    struct Case
    {
        const char* name;
        std::vector<Added> events;
    };

    const std::vector<juce::uint8> bigSysex = []
    {
        // 300 bytes do not fit a one-byte length, so both bytes of the stored 16-bit length
        // matter.
        std::vector<juce::uint8> b(300, 0x11);
        b.front() = 0xf0;
        b.back() = 0xf7;
        return b;
    }();

    // Most cases turn on where an event is inserted. In the third, the notes 1 to 5 at times 10,
    // 20, 10, 0 and 20 must end up in the order 4, 1, 3, 2, 5.
    const Case cases[] = {
        {"in time order", {{{0x90, 60, 100}, 0}, {{0x80, 60, 0}, 5}, {{0xb0, 7, 1}, 511}}},
        {"equal times keep the order they came in",
         {{{0xb0, 1, 1}, 5}, {{0xb0, 1, 2}, 5}, {{0xc0, 3}, 5}, {{0xb0, 1, 3}, 5}}},
        {"an earlier event goes before, after those of its own time",
         {{{0x90, 1, 1}, 10}, {{0x90, 2, 1}, 20}, {{0x90, 3, 1}, 10}, {{0x90, 4, 1}, 0}, {{0x90, 5, 1}, 20}}},
        {"negative times",
         {{{0x90, 1, 1}, -12}, {{0x90, 2, 1}, -12}, {{0x90, 3, 1}, 0}, {{0x90, 4, 1}, -30}}},
        {"bytes cut to what the message holds",
         {{{0xf0, 0x7e, 0xf7, 0x55, 0x66}, 1},
          {{0xc1, 5, 9, 9}, 2},
          {{0xf8, 1}, 3},
          {{0xff, 0x01, 0x02, 'a', 'b', 'c'}, 4}}},
        {"a lone data byte is left out", {{{0x90, 1, 1}, 1}, {{0x40, 1, 1}, 2}, {{0x90, 2, 1}, 3}}},
        {"a long system exclusive message", {{{0x90, 1, 1}, 1}, {bigSysex, 1}, {{0x80, 1, 0}, 0}}},
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer appended, reference;
        MidiAppender appender(appended);

        for (const auto& e : c.events)
        {
            // True does not mean that something was stored: the lone data byte is left out and
            // still gives true.
            EXPECT_TRUE(appender.add(e.bytes.data(), (int)e.bytes.size(), e.position)) << c.name;
            reference.addEvent(e.bytes.data(), (int)e.bytes.size(), e.position);
        }

        EXPECT_EQ(bytesOf(appended), bytesOf(reference)) << c.name;
    }
}

TEST(MidiAppender, AddsARangeOfAnotherBufferMovedAsAddEventsDoes)
{
    juce::MidiBuffer source;
    for (int t : {-5, 0, 3, 3, 8, 12, 20})
    {
        // Adding 10 keeps the note number a valid data byte at time -5 and shows in the result
        // which source time an event came from.
        const juce::uint8 m[] = {0x90, (juce::uint8)(t + 10), 1};
        source.addEvent(m, 3, t);
    }

    struct Range
    {
        int start, length, delta;
    };

    // A negative length means up to the end of the source. The second range takes the times from 3
    // up to but not including 12, so 3, 3 and 8 move to 0, 0 and 5, all before the event already
    // at 6.
    for (const auto& r : {Range{0, -1, 0}, Range{3, 9, -3}, Range{0, 4, 100}, Range{-10, 1000, 7}})
    {
        juce::MidiBuffer appended, reference;
        const juce::uint8 early[] = {0xb0, 1, 1};
        appended.addEvent(early, 3, 6);
        reference.addEvent(early, 3, 6);

        // The appender learns that the buffer already ends at 6.
        MidiAppender(appended).addEvents(source, r.start, r.length, r.delta);
        reference.addEvents(source, r.start, r.length, r.delta);

        EXPECT_EQ(bytesOf(appended), bytesOf(reference)) << r.start << " " << r.length << " " << r.delta;
    }
}

TEST(MidiAppender, AChangeMadePastTheAppenderIsLearntAgainByResync)
{
    juce::MidiBuffer buffer;
    MidiAppender appender(buffer);
    const juce::uint8 a[] = {0x90, 1, 1}, b[] = {0x90, 2, 1}, c[] = {0x90, 3, 1};

    appender.add(a, 3, 10);
    buffer.addEvent(b, 3, 50);
    // Without this the appender would still take 10 for the last time and put the event for 30 at
    // the end, behind the one at 50.
    appender.resync();
    appender.add(c, 3, 30);

    std::vector<int> times;
    for (const auto m : buffer)
        times.push_back(m.samplePosition);

    EXPECT_EQ(times, (std::vector<int>{10, 30, 50}));
}

TEST(MidiAppender, SwappedBuffersKeepTheirLastTimesAndClearForgetsIt)
{
    juce::MidiBuffer first, second;
    MidiAppender one(first), two(second);
    const juce::uint8 m[] = {0x90, 1, 1};

    one.add(m, 3, 100);
    one.swapWith(two);
    EXPECT_TRUE(first.isEmpty());
    one.add(m, 3, 0);
    two.add(m, 3, 40); // goes before the 100 now held by second

    EXPECT_EQ(second.getFirstEventTime(), 40);
    EXPECT_EQ(second.getLastEventTime(), 100);

    two.clear();
    EXPECT_TRUE(second.isEmpty());
    two.add(m, 3, -3);
    EXPECT_EQ(second.getNumEvents(), 1);
}

TEST(MidiAppender, AMessageTooLongForTheBufferIsRefusedAsByAddEvent)
{
    // MidiBuffer keeps an event's length in 16 bits, at most 65535. The proper first and last
    // bytes make this a complete system exclusive message, so its length is the only reason to
    // refuse it.
    std::vector<juce::uint8> huge(70000, 0x22);
    huge.front() = 0xf0;
    huge.back() = 0xf7;

    juce::MidiBuffer buffer;
    MidiAppender appender(buffer);
    EXPECT_FALSE(appender.add(huge.data(), (int)huge.size(), 0));
    EXPECT_TRUE(buffer.isEmpty());
}

} // namespace
