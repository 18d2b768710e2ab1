/*
 * Tests the hardware output on in-process devices whose clock moves only when a test sets it. The
 * send methods collect events, flushAll() turns their sample positions into due times and queues
 * them, and the output's own thread sends each one when the device clock has reached its time.
 * That thread runs in real time, so a test waits for an expected message with waitForSent() and
 * calls settle() before checking that nothing was sent.
 */
#include "support/HeapCounter.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/PhysicalMidiOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

/** A port "Synth" on in-process devices, its sink registered under that name. */
struct HardwareOutput : ::testing::Test
{
    HardwareOutput()
    {
        devices.addOutputPort("Synth");
        devices.setTime(1000.0);
        output = std::make_shared<PhysicalMidiOutput>(&registry, "Synth", nullptr, devices);
        registry.add("Synth", output);
        // Held once, so a single release() in a test is the last one.
        output->retain();
    }

    // remove() has to accept null, because tests that reset output arrive here with an empty
    // pointer.
    ~HardwareOutput() override { registry.remove(output.get()); }

    /** Waits in real time until the port has sent count messages, or 2 s. */
    bool waitForSent(int count)
    {
        for (int i = 0; i < 400 && devices.getNumSent() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        return devices.getNumSent() >= count;
    }

    // Gives the output thread real time to send something it should not. The device clock stands
    // still meanwhile, so a message that is not yet due stays where it is.
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    // Declared before output and so destroyed after it: the output refers to both, and still sends
    // its note-offs to the devices while it is being destroyed.
    InProcessMidiDevices devices;
    MidiSinkRegistry registry{nullptr};
    std::shared_ptr<PhysicalMidiOutput> output;
};

TEST_F(HardwareOutput, aMessageLeavesAtItsDueTimeOnTheInjectedClock)
{
    // 480 samples at 48000 Hz are 10 ms, so the note is due at 1000 + 10 = 1010.
    output->sendNoteOn(60, 100, 1, 480);
    registry.flushAll(48000.0, 0);

    settle();
    EXPECT_EQ(devices.getNumSent(), 0);

    devices.setTime(1009.0);
    settle();
    EXPECT_EQ(devices.getNumSent(), 0);

    devices.setTime(1010.0);
    ASSERT_TRUE(waitForSent(1));
    const auto sent = devices.getSent();
    EXPECT_EQ(sent[0].time, 1010.0);
    EXPECT_TRUE(sent[0].message.isNoteOn());
    EXPECT_EQ(sent[0].port, "Synth");
}

TEST_F(HardwareOutput, theDelayIsTruncatedToWholeMilliseconds)
{
    output->sendNoteOn(60, 100, 1, 0);
    // 100 samples at 44100 Hz are 2.27 ms, cut to 2, so the note is due at 1002.0 and not at
    // 1002.27.
    registry.flushAll(44100.0, 100);

    devices.setTime(1001.9);
    settle();
    EXPECT_EQ(devices.getNumSent(), 0);

    devices.setTime(1002.0);
    ASSERT_TRUE(waitForSent(1));
}

TEST_F(HardwareOutput, aLongMessageKeepsThePortForAQuarterMillisecondPerByte)
{
    // 40 bytes at 0.25 ms each occupy the port for 10 ms. The note is due at 1000 like the long
    // message, but has to wait until 1010.
    std::vector<std::uint8_t> sysex(40, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;
    output->sendRaw(40, sysex.data(), 0);
    output->sendNoteOn(60, 100, 1, 0);
    registry.flushAll(48000.0, 0);

    ASSERT_TRUE(waitForSent(1));
    settle();
    EXPECT_EQ(devices.getNumSent(), 1);

    devices.setTime(1009.0);
    settle();
    EXPECT_EQ(devices.getNumSent(), 1);

    devices.setTime(1010.0);
    ASSERT_TRUE(waitForSent(2));
    EXPECT_EQ(devices.getSent()[1].time, 1010.0);
}

TEST_F(HardwareOutput, aMessageOfMoreThan1007BytesIsNeverSent)
{
    // The oversized message goes first, which also shows that dropping it does not hold up the one
    // behind it.
    for (int size : {1008, 1007})
    {
        std::vector<std::uint8_t> sysex(static_cast<size_t>(size), 0x22);
        sysex.front() = 0xf0;
        sysex.back() = 0xf7;
        output->sendRaw(size, sysex.data(), 0);
    }

    registry.flushAll(48000.0, 0);
    ASSERT_TRUE(waitForSent(1));
    settle();

    const auto sent = devices.getSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.getRawDataSize(), 1007);
}

TEST_F(HardwareOutput, destroyingTheOutputSilencesEveryNoteItSounded)
{
    // Key 64 is struck twice and needs two note-offs, while key 70 has already been ended. Four
    // messages from the flush and two from the destruction make six.
    output->sendNoteOn(64, 100, 3, 0);
    output->sendNoteOn(64, 100, 3, 0);
    output->sendNoteOn(70, 100, 1, 0);
    output->sendNoteOff(70, 0, 1, 0);
    registry.flushAll(48000.0, 0);
    ASSERT_TRUE(waitForSent(4));

    // The registry has to give up its pointer first, so that reset() drops the last owner and runs
    // the destructor here. The note-offs must have been sent when it returns, since nothing waits
    // for them below.
    registry.remove(output.get());
    output.reset();

    const auto sent = devices.getSent();
    ASSERT_EQ(sent.size(), 6u);

    for (size_t i = 4; i < 6; ++i)
    {
        EXPECT_TRUE(sent[i].message.isNoteOff());
        EXPECT_EQ(sent[i].message.getNoteNumber(), 64);
        EXPECT_EQ(sent[i].message.getChannel(), 3);
        EXPECT_EQ(sent[i].message.getVelocity(), 0);
    }
}

TEST_F(HardwareOutput, aNoteOnWithVelocityZeroLeavesNothingToSilence)
{
    const std::uint8_t on[] = {0x90, 50, 90};
    const std::uint8_t onZero[] = {0x90, 50, 0};
    output->sendRaw(3, on, 0);
    // Position 1 is due a fraction of a millisecond after 1000, hence the clock is moved on before
    // waiting. The zero velocity ends the note, so destruction must add no third message.
    output->sendRaw(3, onZero, 1);
    registry.flushAll(48000.0, 0);
    devices.setTime(1100.0);
    ASSERT_TRUE(waitForSent(2));

    registry.remove(output.get());
    output.reset();
    EXPECT_EQ(devices.getNumSent(), 2);
}

TEST_F(HardwareOutput, theLastReleaseLeavesTheRegistryAndAnEmptyFlushQueuesNothing)
{
    registry.flushAll(48000.0, 0);
    settle();
    EXPECT_EQ(devices.getNumSent(), 0);

    // Matches the retain() in the fixture's constructor.
    output->release();
    EXPECT_FALSE(registry.contains("Synth"));
}

TEST(HardwareOutputWithoutPort, aMissingPortStillConsumesRecords)
{
    InProcessMidiDevices devices;
    MidiSinkRegistry registry(nullptr);
    auto output = std::make_shared<PhysicalMidiOutput>(&registry, "Missing", nullptr, devices);
    // Without a device the output still accepts events and a flush, and its destruction must
    // finish although the note can go nowhere.
    EXPECT_FALSE(output->hasDevice());
    registry.add("Missing", output);
    output->sendNoteOn(1, 1, 1, 0);
    registry.flushAll(48000.0, 0);
    registry.remove(output.get());
    output.reset();
    EXPECT_EQ(devices.getNumSent(), 0);
}

} // namespace

TEST(HardwareOutputWhenFull, aRenderUpToTheRingAllocatesNothingAndPastItTheRingKeepsWhatFitsInOrder)
{
    constexpr int reserve = PhysicalMidiOutput::maxEvents;
    // One event; what the collection and the ring hold; twice that, which grows the collection while the
    // ring, fixed, takes what it has room for and loses the rest unreported.
    for (const int events : {1, reserve, 2 * reserve})
    {
        SCOPED_TRACE(testing::Message() << events << " events");
        InProcessMidiDevices devices;
        devices.addOutputPort("Synth");
        devices.setTime(1000.0); // frozen: the port sends only what is due at once while the render runs
        MidiSinkRegistry registry{nullptr};
        auto output = std::make_shared<PhysicalMidiOutput>(&registry, "Synth", nullptr, devices);
        registry.add("Synth", output);
        output->retain();

        std::int64_t allocations = 0;
        {
            // The scope limits the count to sending and flushing; building the devices and the
            // output may allocate. The positions i * 512 / events rise from 0 and stay below 512.
            HeapCounter counter;
            // Numbered by pitch-bend value, at times that never go back.
            for (int i = 0; i < events; ++i)
                output->sendPitchBend(i, 1, i * 512 / events);
            registry.flushAll(48000.0, 0);
            allocations = counter.allocations();
        }
        if (HeapCounter::isAvailable() && events <= reserve)
        {
            EXPECT_EQ(allocations, 0);
        }

        // The last event is due less than 11 ms after 1000, so this jump makes them all due at
        // once.
        devices.setTime(2000.0);
        for (int i = 0; i < 400 && devices.getNumSent() < std::min(events, reserve); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));

        // Everything the ring holds leaves in order; the first reserve events always fit.
        const auto sent = devices.getSent();
        // Past the reserve only a lower bound holds, because the thread may free room in the ring
        // while the render is still filling it.
        ASSERT_GE(sent.size(), (size_t)std::min(events, reserve));
        if (events <= reserve)
        {
            EXPECT_EQ(sent.size(), (size_t)events);
        }
        // Lost events leave gaps in the numbering, so the values need only rise. Starting at -1
        // lets value 0 count as a rise.
        int previous = -1, outOfOrder = 0;
        for (const auto& message : sent)
        {
            outOfOrder += message.message.getPitchWheelValue() > previous ? 0 : 1;
            previous = message.message.getPitchWheelValue();
        }
        EXPECT_EQ(outOfOrder, 0);
        // Values that rise from 0 can reach n - 1 at index n - 1 only if none before them is
        // missing, so this one check covers the whole leading part.
        EXPECT_EQ(sent[(size_t)std::min(events, reserve) - 1].message.getPitchWheelValue(),
                  std::min(events, reserve) - 1);
        registry.remove(output.get());
    }
}
