#include "timing/midi/GenericMidiOutput.h"

#include "foundation/logging/PrintBuffer.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr int blockLength = 512;

/**
    The "Host" output as the processor core drives it: per block the patch sends `notes` note-ons (and
    as many note-offs), some of them past the block's end, the registry flushes with the delay, and the
    block takes what falls into it. Counts what arrives and what the output refused.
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
        EXPECT_EQ(run.output.getDroppedEvents(), 0);
    }
}

TEST(GenericMidiOutput, PastItsReserveItRefusesWhatDoesNotFitCountsItAndSaysSoWithoutAllocating)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    HostRun run(0);
    PrintBuffer console(4096);
    console.setEnabled(true);
    run.output.setConsole(&console);

    // Each block collects twice the events the output holds.
    std::int64_t allocations = 0;
    {
        HeapCounter counter;
        run.block(GenericMidiOutput::maxEvents);
        run.block(GenericMidiOutput::maxEvents);
        run.drain();
        allocations = counter.allocations();
    }

    EXPECT_EQ(allocations, 0);
    const auto dropped = run.output.getDroppedEvents();
    EXPECT_GE(dropped, 2 * GenericMidiOutput::maxEvents);
    EXPECT_EQ(run.arrived + dropped, run.sent);

    // One line for each flush that dropped, together naming every refused event.
    std::int64_t told = 0;
    const auto lines = console.readAll();
    EXPECT_EQ(lines.size(), 2u);
    for (const auto& [source, text] : lines)
    {
        const juce::String line(text);
        EXPECT_TRUE(line.startsWith("Host MIDI output full: ") && line.endsWith(" events dropped")) << text;
        told += line.fromFirstOccurrenceOf(": ", false, false).getLargeIntValue();
    }
    EXPECT_EQ(told, dropped);

    // Once there is room again, everything gets through and nothing more is said.
    const auto sentBefore = run.sent, arrivedBefore = run.arrived;
    run.block(100);
    run.drain();
    EXPECT_EQ(run.arrived - arrivedBefore, run.sent - sentBefore);
    EXPECT_TRUE(console.readAll().empty());
}
