/*
 * Measures that one audio block's work, from filling the sources through sending and flushing to
 * taking the host's slice, requests no heap memory on the calling thread. The first test makes the
 * second meaningful, since a counter that sees nothing would also report zero. Both are skipped
 * where the counter is unavailable.
 */
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/midi/PhysicalMidiOutput.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

namespace
{

TEST(MidiEndpointsRealTime, theCounterSeesAnAllocation)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    HeapCounter counter;
    // A direct call is used because the compiler may leave out the allocation of a plain new
    // expression whose result is unused.
    void* p = ::operator new(16);
    EXPECT_EQ(counter.allocations(), 1);
    ::operator delete(p);
}

TEST(MidiEndpointsRealTime, sendingFlushingFillingAndTakingDoNotAllocate)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    InProcessMidiDevices devices;
    devices.addOutputPort("Synth");
    devices.addInputPort("Keys");

    MidiSinkRegistry sinks(nullptr);
    MidiSourceRegistry sources(nullptr);
    auto host = std::make_shared<GenericMidiOutput>("Host", nullptr);
    auto hardware = std::make_shared<PhysicalMidiOutput>(&sinks, "Synth", nullptr, devices);
    sinks.add("Host", host);
    sinks.add("Synth", hardware);
    std::shared_ptr<MidiSource> keys = openPhysicalMidiSource("Keys", sources, devices);
    sources.add("Keys", keys);

    juce::MidiBuffer hostOut, hostIn;
    // Reserved before counting starts, so that taking a block does not have to grow the buffer.
    hostOut.ensureSize(16384);
    std::int64_t allocations = 0;

    for (int round = 0; round < 10; ++round)
    {
        // Injected outside the counted scope; the 20 messages must all turn up in this round's
        // fill.
        for (int i = 0; i < 20; ++i)
            devices.inject("Keys", juce::MidiMessage::controllerEvent(1, 7, i));

        {
            // Only allocations of this thread count: the output thread may allocate freely.
            HeapCounter counter;
            sources.fillAll(hostIn, 512);

            for (int i = 0; i < 100; ++i)
            {
                host->sendNoteOn(i, 100, 1 + i % 16, i * 5);
                host->sendNoteOff(i, 0, 1 + i % 16, i * 5 + 1);
                hardware->sendController(7, i, 1, i * 5);
            }

            // One round in ten also takes the path that adds the sixteen all-notes-off
            // controllers.
            if (round == 5)
                sinks.requestAllNotesOff();

            sinks.flushAll(44100.0, 64);
            hostOut.clear();
            host->takeBlock(hostOut, 512);
            allocations += counter.allocations();
        }

        EXPECT_EQ(keys->events.getNumEvents(), 20);
    }

    EXPECT_EQ(allocations, 0);
    sinks.remove(hardware.get());
}

} // namespace
