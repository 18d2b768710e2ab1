#include "foundation/logging/PrintBuffer.h"
#include "support/HeapCounter.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/PhysicalMidiOutput.h"

#include <gtest/gtest.h>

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
        output->retain();
    }

    ~HardwareOutput() override { registry.remove(output.get()); }

    /** Waits in real time until the port has sent count messages, or 2 s. */
    bool waitForSent(int count)
    {
        for (int i = 0; i < 400 && devices.getNumSent() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        return devices.getNumSent() >= count;
    }

    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    InProcessMidiDevices devices;
    MidiSinkRegistry registry{nullptr};
    std::shared_ptr<PhysicalMidiOutput> output;
};

TEST_F(HardwareOutput, aMessageLeavesAtItsDueTimeOnTheInjectedClock)
{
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
    registry.flushAll(44100.0, 100);

    devices.setTime(1001.9);
    settle();
    EXPECT_EQ(devices.getNumSent(), 0);

    devices.setTime(1002.0);
    ASSERT_TRUE(waitForSent(1));
}

TEST_F(HardwareOutput, aLongMessageKeepsThePortForAQuarterMillisecondPerByte)
{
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
    output->sendNoteOn(64, 100, 3, 0);
    output->sendNoteOn(64, 100, 3, 0);
    output->sendNoteOn(70, 100, 1, 0);
    output->sendNoteOff(70, 0, 1, 0);
    registry.flushAll(48000.0, 0);
    ASSERT_TRUE(waitForSent(4));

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

    output->release();
    EXPECT_FALSE(registry.contains("Synth"));
}

TEST(HardwareOutputWithoutPort, aMissingPortStillConsumesRecords)
{
    InProcessMidiDevices devices;
    MidiSinkRegistry registry(nullptr);
    auto output = std::make_shared<PhysicalMidiOutput>(&registry, "Missing", nullptr, devices);
    EXPECT_FALSE(output->hasDevice());
    registry.add("Missing", output);
    output->sendNoteOn(1, 1, 1, 0);
    registry.flushAll(48000.0, 0);
    registry.remove(output.get());
    output.reset();
    EXPECT_EQ(devices.getNumSent(), 0);
}

} // namespace

TEST(HardwareOutputWhenFull, aDenseRenderNeverAllocatesAndWhatDoesNotFitIsCountedAndTold)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    struct Case
    {
        int notes;
        bool drops;
    };
    // One note; a dense render the ring takes; more than the collection holds, and far more.
    const Case cases[] = {{1, false}, {1000, false}, {PhysicalMidiOutput::maxEvents, true}, {20000, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.notes << " notes");
        InProcessMidiDevices devices;
        devices.addOutputPort("Synth");
        devices.setTime(1000.0); // frozen: the port thread sends hardly anything while the render runs
        MidiSinkRegistry registry{nullptr};
        PrintBuffer console(4096);
        console.setEnabled(true);
        registry.setConsole(&console);
        auto output = std::make_shared<PhysicalMidiOutput>(&registry, "Synth", nullptr, devices);
        registry.add("Synth", output);
        output->retain();

        std::int64_t allocations = 0;
        {
            HeapCounter counter;
            for (int i = 0; i < c.notes; ++i)
            {
                output->sendNoteOn(i % 128, 100, 1 + i % 16, i % 512);
                output->sendNoteOff(i % 128, 0, 1 + i % 16, i % 512);
            }
            registry.flushAll(48000.0, 0);
            allocations = counter.allocations();
        }
        EXPECT_EQ(allocations, 0);

        const auto dropped = output->getDroppedEvents();
        const auto lines = console.readAll();
        if (!c.drops)
        {
            EXPECT_EQ(dropped, 0);
            EXPECT_TRUE(lines.empty());
        }
        else
        {
            // Neither the collection nor the ring holds more than maxEvents of them.
            EXPECT_GE(dropped, 2 * c.notes - PhysicalMidiOutput::maxEvents);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(juce::String(lines[0].second),
                      "MIDI output \"Synth\" full: " + juce::String(dropped) + " events dropped");
        }
        registry.remove(output.get());
    }
}
