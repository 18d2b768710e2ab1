#include "timing/midi/GenericMidiOutput.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr int blockLength = 512;

/**
    The "Host" output as the processor core drives it: per block the patch sends `notes` note-ons (and
    as many note-offs), some of them past the block's end, the registry flushes with the delay, and the
    block takes what falls into it. Counts what arrives.
*/
struct HostRun
{
    explicit HostRun(int delay) : delay(delay) { taken.ensureSize(1 << 20); }

    void block(int notes)
    {
        for (int i = 0; i < notes; ++i)
        {
            // Spread over the block and a little past it, as ticks that end late in a block do.
            const int at = (int)((std::int64_t)i * (blockLength + 64) / std::max(1, notes));
            output.sendNoteOn(i % 128, 100, 1 + i % 16, at);
            output.sendNoteOff(i % 128, 0, 1 + i % 16, at);
            sent += 2;
        }
        output.flush(48000.0, delay);
        taken.clear();
        output.takeBlock(taken, blockLength);
        arrived += taken.getNumEvents();
    }

    /** Takes blocks until nothing is left over. */
    void drain()
    {
        for (int i = 0; i < 8; ++i)
            block(0);
    }

    const int delay;
    GenericMidiOutput output{"Host", nullptr};
    juce::MidiBuffer taken;
    std::int64_t sent = 0, arrived = 0;
};

} // namespace

TEST(GenericMidiOutput, DenseBlocksReachTheHostWithoutAnAllocationFromTheFirstBlockOn)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    struct Case
    {
        int notesPerBlock;
        int delay;
    };
    // One note; a dense block; more than the output once reserved; a block and a half late.
    const Case cases[] = {{1, 0}, {2000, 0}, {6000, 0}, {6000, 768}, {12000, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.notesPerBlock << " notes, delay " << c.delay);
        HostRun run(c.delay);
        std::int64_t allocations = 0;
        {
            HeapCounter counter;
            for (int i = 0; i < 16; ++i)
                run.block(c.notesPerBlock);
            run.drain();
            allocations = counter.allocations();
        }

        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(run.arrived, run.sent);
    }
}

TEST(GenericMidiOutput, ABlockPastTheReserveGrowsItsBuffersAndDeliversEveryEventInOrderOnTime)
{
    struct Case
    {
        int events;
        int delay;
    };
    constexpr int reserve = GenericMidiOutput::maxEvents;
    // Taken whole while nothing waits, and held past the next block; up to the reserve nothing allocates.
    const Case cases[] = {{1, 0},   {reserve, 0},   {2 * reserve, 0},
                          {1, 768}, {reserve, 768}, {2 * reserve, 768}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.events << " events, delay " << c.delay);
        GenericMidiOutput output{"Host", nullptr};
        juce::MidiBuffer taken;
        taken.ensureSize((size_t)(4 * GenericMidiOutput::reservedBytes));
        std::vector<std::pair<int, int>> heard; // number, time from the first block's start
        heard.reserve((size_t)c.events);

        std::int64_t allocations = 0;
        {
            HeapCounter counter;
            // Numbered by channel and pitch-bend value, at times that never go back.
            for (int i = 0; i < c.events; ++i)
                output.sendPitchBend(i % 16384, 1 + i / 16384, (int)((std::int64_t)i * blockLength / c.events));
            output.flush(48000.0, c.delay);
            for (int block = 0; block < 3; ++block)
            {
                taken.clear();
                output.takeBlock(taken, blockLength);
                for (const auto event : taken)
                {
                    const auto message = event.getMessage();
                    heard.emplace_back((message.getChannel() - 1) * 16384 + message.getPitchWheelValue(),
                                       block * blockLength + event.samplePosition);
                }
            }
            allocations = counter.allocations();
        }

        if (HeapCounter::isAvailable() && c.events <= reserve)
        {
            EXPECT_EQ(allocations, 0);
        }
        ASSERT_EQ(heard.size(), (size_t)c.events);
        int wrong = 0;
        for (int i = 0; i < c.events; ++i)
        {
            const auto expectedTime = (int)((std::int64_t)i * blockLength / c.events) + c.delay;
            wrong += heard[(size_t)i] == std::make_pair(i, expectedTime) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
    }
}
