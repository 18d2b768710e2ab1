/*
 * Checks MidiCarryBuffer, which stores timed MIDI events, and MidiCarryArena, which hands out the
 * fixed-size blocks that the buffers start with. Events must read back in the order and with the
 * bytes they were added, also after growth beyond a block or a swap. A buffer gives its block back
 * when it is destroyed, so each test declares the arena before the buffers that use it.
 */
#include "timing/midi/MidiCarryArena.h"
#include "timing/midi/MidiCarryBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

struct CarriedEvent
{
    std::vector<juce::uint8> bytes;
    int position;

    bool operator==(const CarriedEvent& other) const
    {
        return bytes == other.bytes && position == other.position;
    }
};

// Works on both MidiBuffer and MidiCarryBuffer because their iterators yield the same fields. The
// bytes are copied, so the result stays valid when the buffer changes later.
template <typename Events>
std::vector<CarriedEvent> readCarried(const Events& events)
{
    std::vector<CarriedEvent> result;
    for (auto i = events.cbegin(); i != events.cend(); ++i)
    {
        const auto event = *i;
        result.push_back({{event.data, event.data + event.numBytes}, event.samplePosition});
    }
    return result;
}

std::vector<juce::uint8> carryNoteOn(int i)
{
    // The velocity is never 0, and the pair of note and velocity first repeats after 128 * 127
    // events, so each event in these tests has its own bytes.
    return {0x90, (juce::uint8)(i % 128), (juce::uint8)(1 + i % 127)};
}

TEST(MidiCarryBuffer, ReadsBackAsAMidiBufferHoldingTheSameEvents)
{
    std::vector<juce::uint8> sysex(300, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    const std::vector<CarriedEvent> events = {{{0xb0, 1, 1}, -30}, {{0xb0, 1, 2}, -30}, {{0xc0, 3}, -2},
                                              {sysex, 0},          {{0xf8}, 0},         {{0x80, 60, 0}, 511}};
    MidiCarryArena arena;
    MidiCarryBuffer carry(arena);
    juce::MidiBuffer reference;

    for (const auto& e : events)
    {
        EXPECT_TRUE(carry.add(e.bytes.data(), (int)e.bytes.size(), e.position));
        reference.addEvent(e.bytes.data(), (int)e.bytes.size(), e.position);
    }

    EXPECT_EQ(readCarried(carry), events);
    EXPECT_EQ(readCarried(carry), readCarried(reference));

    carry.clear();
    EXPECT_TRUE(carry.isEmpty());
    EXPECT_TRUE(readCarried(carry).empty());
}

TEST(MidiCarryBuffer, EventsBeyondItsBlockMoveToLargerStorageAndNoneIsLost)
{
    MidiCarryArena arena;
    MidiCarryBuffer carry(arena);
    std::vector<CarriedEvent> added;

    // 9 bytes an event: well past one block.
    for (int i = 0; i < 4000; ++i)
    {
        // Eight events in a row share a time, so the comparison also shows that equal times keep
        // their order while the storage grows.
        added.push_back({carryNoteOn(i), i / 8});
        ASSERT_TRUE(carry.add(added.back().bytes.data(), 3, added.back().position));
    }

    EXPECT_GT(carry.getCapacity(), MidiCarryArena::blockBytes);
    EXPECT_EQ(readCarried(carry), added);
}

TEST(MidiCarryBuffer, SwappingExchangesTheEventsAndEachBlockGoesBackToTheArena)
{
    MidiCarryArena arena;
    {
        MidiCarryBuffer grown(arena), plain(arena);
        std::vector<CarriedEvent> added;

        for (int i = 0; i < 3000; ++i)
        {
            added.push_back({carryNoteOn(i), i});
            grown.add(added.back().bytes.data(), 3, i);
        }

        grown.swapWith(plain);
        EXPECT_TRUE(grown.isEmpty());
        // The storage changes hands along with the events: `grown` now has the single block that
        // `plain` started with, and `plain` has the larger storage.
        EXPECT_EQ(grown.getCapacity(), MidiCarryArena::blockBytes);
        EXPECT_EQ(readCarried(plain), added);
    }

    // Both blocks came back: a chunk's worth of blocks still fits the one chunk.
    std::vector<std::unique_ptr<MidiCarryBuffer>> buffers;
    // These buffers all live at once and need each block of the chunk. Had one of the two earlier
    // blocks not come back, the last buffer would have needed a second chunk.
    for (int i = 0; i < MidiCarryArena::blocksPerChunk; ++i)
        buffers.push_back(std::make_unique<MidiCarryBuffer>(arena));

    EXPECT_EQ(arena.getNumChunks(), 1);
}

TEST(MidiCarryBuffer, NoBytesAddNothingAndAMessageTooLongIsRefused)
{
    MidiCarryArena arena;
    MidiCarryBuffer carry(arena);
    const std::vector<juce::uint8> huge(70000, 0x22);

    // Adding no bytes counts as success and a message that is too long as failure, so the result
    // tells a caller whether an event was lost.
    EXPECT_TRUE(carry.add(huge.data(), 0, 5));
    EXPECT_FALSE(carry.add(huge.data(), (int)huge.size(), 5));
    EXPECT_TRUE(carry.isEmpty());
}

TEST(MidiCarryArena, BlocksTakenInARowLieInARowWhateverTheHeapDoesMeanwhile)
{
    MidiCarryArena arena;
    auto* first = arena.take();
    std::vector<std::unique_ptr<char[]>> between;
    // These allocations stay alive until the test ends, so the heap cannot reuse one spot for all
    // of them.
    for (int i = 0; i < 20; ++i)
        between.push_back(std::make_unique<char[]>(700));
    auto* second = arena.take();

    EXPECT_EQ(second, first + MidiCarryArena::blockBytes);

    arena.give(second);
    arena.give(first);
}

TEST(MidiCarryArena, AGivenBackBlockIsTakenAgainBeforeANewChunkIsMade)
{
    MidiCarryArena arena;
    std::vector<std::uint8_t*> blocks;
    for (int i = 0; i < MidiCarryArena::blocksPerChunk; ++i)
        blocks.push_back(arena.take());
    EXPECT_EQ(arena.getNumChunks(), 1);

    // All blocks are out at this point, so the one given back is the only free one and the next
    // take() must return it. After that none is free again, and one more take() needs a second
    // chunk.
    arena.give(blocks[3]);
    EXPECT_EQ(arena.take(), blocks[3]);
    EXPECT_EQ(arena.getNumChunks(), 1);

    blocks.push_back(arena.take());
    EXPECT_EQ(arena.getNumChunks(), 2);

    for (auto* block : blocks)
        arena.give(block);
}

} // namespace
