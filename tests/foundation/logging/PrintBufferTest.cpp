/*
 * Drives PrintBuffer from one thread and then from several, checking what print reports and what
 * readAll hands back. Most tests enable a buffer, queue text through printText and compare the
 * list of source and text pairs that readAll returns. Reading also empties the ring, which the
 * tests use to move its write position or to show that nothing is left. The stress test runs
 * writers and a reader at once over one small ring.
 */
#include "foundation/logging/PrintBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Passes the length explicitly, so text with zero bytes inside arrives whole. The result is
// print's own: the tests see 1 for the first queued message, 0 from a disabled buffer and -1 when
// there is no room.
int printText(PrintBuffer& buffer, const std::string& text, int source)
{
    return buffer.print(text.data(), static_cast<int>(text.size()), source);
}

TEST(PrintBuffer, ADisabledBufferDropsEverything)
{
    PrintBuffer buffer(64);
    EXPECT_EQ(printText(buffer, "lost", 1), 0);

    // Enabling the buffer before reading shows that the earlier text was dropped, not held back
    // until now.
    buffer.setEnabled(true);
    EXPECT_TRUE(buffer.readAll().empty());

    buffer.setEnabled(false);
    EXPECT_EQ(printText(buffer, "lost again", 1), 0);
    EXPECT_TRUE(buffer.readAll().empty());
}

TEST(PrintBuffer, MessagesComeBackInOrderWithTheirSources)
{
    PrintBuffer buffer(256);
    buffer.setEnabled(true);

    EXPECT_EQ(printText(buffer, "first", 3), 1) << "the very first message is reported as queued";
    // Neither source 0 nor an empty text is special: the pair still takes a place in the list.
    printText(buffer, "", 0);
    // The length 9 is needed because a string built from the bare literal would stop at the zero
    // after "with".
    printText(buffer, std::string("with\0zero", 9), 7);

    const auto messages = buffer.readAll();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], PrintBuffer::Message(3, "first"));
    EXPECT_EQ(messages[1], PrintBuffer::Message(0, ""));
    EXPECT_EQ(messages[2], PrintBuffer::Message(7, std::string("with\0zero", 9)));
    EXPECT_TRUE(buffer.readAll().empty());
}

// One ring size and message length, with whether the message should fit: it does when length is at
// least 0 and length + 8 is at most ringSize.
struct CapacityCase
{
    int ringSize;
    int length;
    bool fits;
};

class PrintBufferCapacity : public testing::TestWithParam<CapacityCase>
{
};

TEST_P(PrintBufferCapacity, AMessageFitsAnEmptyRingOnlyWithItsEightByteHeader)
{
    const auto c = GetParam();
    PrintBuffer buffer(c.ringSize);
    buffer.setEnabled(true);

    // A negative length cannot size a string, so the text is empty then, while print below still
    // gets the negative value.
    const std::string text(static_cast<size_t>(std::max(0, c.length)), 'x');
    const auto result = buffer.print(text.data(), c.length, 9);

    if (c.fits)
    {
        const auto messages = buffer.readAll();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].second, text);
    }
    else
    {
        // A refused message must leave no partial frame behind, so the ring still reads as empty.
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(buffer.readAll().empty());
    }
}

// Each pair sits on either side of a limit: 32768 - 8 = 32760 fits and 32761 does not, and 16 - 8
// = 8 fits and 9 does not. Length 0 is a valid message and -1 is refused.
INSTANTIATE_TEST_SUITE_P(Sizes, PrintBufferCapacity,
                         testing::Values(CapacityCase{32768, 32760, true}, CapacityCase{32768, 32761, false},
                                         CapacityCase{32768, 0, true}, CapacityCase{32768, -1, false},
                                         CapacityCase{16, 8, true}, CapacityCase{16, 9, false}));

// Moves the ring's write position to `offset` bytes before its end, so that the
// next frame's header starts there.
void placeNextFrameAt(PrintBuffer& buffer, int offset)
{
    // The filler's frame must end at size - offset. With a ring of 64 and offset 20 the text is 36
    // bytes, and 8 + 36 = 44 is 20 short of the end. The offset may be at most size - 8, or the
    // length turns negative.
    const int fillerLength = buffer.getSize() - offset - 8;
    printText(buffer, std::string(static_cast<size_t>(fillerLength), '-'), 1);
    // Reading the filler frees its space but leaves the write position where it is, so the next
    // frame has the whole ring to wrap into.
    ASSERT_EQ(buffer.readAll().size(), 1u);
}

class PrintBufferStraddle : public testing::TestWithParam<int>
{
};

TEST_P(PrintBufferStraddle, AFrameThatCrossesTheRingsEndIsReadBackIntact)
{
    PrintBuffer buffer(64);
    buffer.setEnabled(true);
    placeNextFrameAt(buffer, GetParam());

    // These 26 bytes and the header make a frame of 34, longer than every offset used, so it
    // always passes the end. At offset 20, 12 bytes of text come before the end and 14 after it.
    const std::string text = "across the end of the ring";
    // The four bytes of this source all differ, so a header put together in the wrong order after
    // a split would show.
    printText(buffer, text, 0x12345678);

    const auto messages = buffer.readAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, 0x12345678);
    EXPECT_EQ(messages[0].second, text);
}

// 3 bytes before the end splits the header; 8 puts the header flush and the
// text at the start; 20 splits the text.
INSTANTIATE_TEST_SUITE_P(OffsetsBeforeTheEnd, PrintBufferStraddle, testing::Values(1, 3, 4, 7, 8, 20));

TEST(PrintBuffer, DiscardAllDropsWhatWasCommittedAndLeavesRoomForMore)
{
    PrintBuffer buffer(64);
    buffer.setEnabled(true);

    // Two frames of 28 bytes take 56 of the 64, and the 8 left cannot hold a third.
    printText(buffer, std::string(20, 'a'), 1);
    printText(buffer, std::string(20, 'b'), 2);
    EXPECT_EQ(printText(buffer, std::string(20, 'c'), 3), -1);

    buffer.discardAll();
    EXPECT_TRUE(buffer.readAll().empty());

    printText(buffer, "after", 4);
    const auto messages = buffer.readAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], PrintBuffer::Message(4, "after"));
}

// The text can be rebuilt from writer and sequence alone, so the reader can check it without
// sharing state with the writers. Writer 1 with sequence 25 gives "25:bb", since 25 % 23 is 2. The
// longest text is 27 bytes, a frame of 35, well within the ring of 300.
std::string stressText(int writer, int sequence)
{
    return std::to_string(sequence) + ":" +
           std::string(static_cast<size_t>(sequence % 23), static_cast<char>('a' + writer));
}

TEST(PrintBufferStress, SeveralThreadsPrintingAtOnceDeliverWholeMessagesInEachWritersOrder)
{
    constexpr int numWriters = 4;
    constexpr int messagesPerWriter = 5000;

    PrintBuffer buffer(300); // small and not a power of two: frames wrap at every offset
    buffer.setEnabled(true);

    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
    {
        writers.emplace_back(
            [&buffer, w]
            {
                for (int s = 0; s < messagesPerWriter; ++s)
                {
                    // A full ring loses the message; printing again until it goes
                    // through lets the reader account for every one.
                    while (printText(buffer, stressText(w, s), w + 1) == -1)
                        std::this_thread::yield();
                }
            });
    }

    // The next sequence number due from each writer. Order is checked within one writer only, as
    // messages of different writers may interleave freely.
    std::vector<int> nextSequence(numWriters, 0);
    int received = 0;
    // Mismatches are counted and checked after the join, because a fatal assertion inside the loop
    // would return while the threads are still joinable, and destroying those ends the program.
    int faults = 0;

    while (received < numWriters * messagesPerWriter)
    {
        const auto messages = buffer.readAll();

        if (messages.empty())
            std::this_thread::yield();

        for (auto& [source, text] : messages)
        {
            // Sources are writer + 1. The range test below must come first in its condition, as it
            // guards the index into nextSequence.
            const int w = source - 1;

            if (w < 0 || w >= numWriters || text != stressText(w, nextSequence[static_cast<size_t>(w)]))
                ++faults;
            else
                ++nextSequence[static_cast<size_t>(w)];

            // Faulty messages count too, so the loop ends once 20000 have arrived, whatever they
            // hold.
            ++received;
        }
    }

    for (auto& t : writers)
        t.join();

    EXPECT_EQ(faults, 0);
    EXPECT_TRUE(buffer.readAll().empty());
}

} // namespace
