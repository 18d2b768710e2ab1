/*
 * Replaces the global allocation operators of the whole test program with malloc and free, so that
 * operator new can count what a thread allocates while its own flag is set. The first test shows
 * that the counter works and sets it back to zero. The second prepares MIDI endpoints, then runs
 * ten rounds of filling, sending, flushing and taking, and expects the count to stay at zero.
 */
#include "timing/GenericMidiOutput.h"
#include "timing/InProcessMidiDevices.h"
#include "timing/MidiSinkRegistry.h"
#include "timing/MidiSourceRegistry.h"
#include "timing/PhysicalMidiOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// The replaced operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
// Only allocations of the thread that counts: the output thread may allocate freely.
thread_local bool counting = false;
std::atomic<int> allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;

    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Counting is left to the scalar form, so an array allocation counts once.
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

TEST(MidiEndpointsRealTime, theCounterSeesAnAllocation)
{
    counting = true;
    // Calls the operator directly because a compiler may leave out the allocation of a plain new
    // expression.
    void* p = ::operator new(16);
    counting = false;
    ::operator delete(p);
    EXPECT_EQ(allocations.exchange(0), 1);
}

TEST(MidiEndpointsRealTime, sendingFlushingFillingAndTakingDoNotAllocate)
{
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
    // Reserved before counting starts: 200 note events of 9 stored bytes each need 1800 bytes per
    // block.
    hostOut.ensureSize(16384);

    for (int round = 0; round < 10; ++round)
    {
        for (int i = 0; i < 20; ++i)
            devices.inject("Keys", juce::MidiMessage::controllerEvent(1, 7, i));

        counting = true;
        sources.fillAll(hostIn, 512);

        for (int i = 0; i < 100; ++i)
        {
            host->sendNoteOn(i, 100, 1 + i % 16, i * 5);
            host->sendNoteOff(i, 0, 1 + i % 16, i * 5 + 1);
            hardware->sendController(7, i, 1, i * 5);
        }

        if (round == 5)
            sinks.requestAllNotesOff();

        sinks.flushAll(44100.0, 64);
        hostOut.clear();
        host->takeBlock(hostOut, 512);
        counting = false;

        EXPECT_EQ(keys->events.getNumEvents(), 20);
    }

    EXPECT_EQ(allocations.load(), 0);
    sinks.remove(hardware.get());
}

} // namespace
