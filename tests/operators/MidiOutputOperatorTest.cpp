/*
 * Binds a MIDI output operator to named sinks and checks which bytes reach them, at which position
 * and with which notes ended. Setting the device attribute picks a sink from the registry or opens
 * a system port; received messages then wait until the registry is flushed, which hands them to
 * the sink. The recording sink turns them into text, and the fixture's helper flushes and takes
 * that text in one call. Use counts decide what happens on a switch or on destruction: only the
 * last user to leave a sink ends the notes still held there.
 */
#include "OperatorRig.h"

#include "operators/MidiOutputOperator.h"
#include "patch/pins/Pins.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

/** A sink that keeps every flushed event as "position: bytes in hex". */
class RecordingSink : public MidiSink
{
public:
    explicit RecordingSink(juce::String n) : name(std::move(n)) {}

    juce::String getName() const override { return name; }

    // Sample rate and the last argument are ignored; only positions and bytes are of interest.
    void send(const juce::MidiBuffer& events, double, int) override
    {
        // Group size 0 writes the bytes without spaces between them, so a note-on at sample 37
        // becomes "37: 903c64".
        for (const auto event : events)
            flushed.push_back(juce::String(event.samplePosition) + ": " +
                              juce::String::toHexString(event.data, event.numBytes, 0));
    }

    void rename(const juce::String& newName)
    {
        // The name has to change before the broadcast, because a listener asks for it while being
        // notified.
        name = newName;
        broadcast();
    }

    juce::String name;
    // Collects over several flushes until the fixture's flush takes it.
    std::vector<juce::String> flushed;
};

// Counts notifications, so a test can tell one broadcast from two, or from none.
class StatusWatcher : public Broadcaster::Listener
{
public:
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

class MidiOutputOperatorTest : public ::testing::Test
{
protected:
    // Both sinks are registered before the operator exists, so choosing "A" or "B" finds them at
    // once.
    MidiOutputOperatorTest()
    {
        registry.add("A", sinkA);
        registry.add("B", sinkB);
        output = makeOutput(1);
    }

    // Destroying the operator gives up its sink and may end notes, so it goes while registry,
    // devices and engine still exist.
    ~MidiOutputOperatorTest() override { output.reset(); }

    std::unique_ptr<MidiOutputOperator> makeOutput(int id)
    {
        return std::make_unique<MidiOutputOperator>(id, id, MidiOutputOperator::typeId, nullptr,
                                                    engine.common, registry, devices);
    }

    // The state carries the sample within the block, and this becomes the event's position in the
    // sink.
    bool receive(MidiOutputOperator& op, const vm::Object* value, int sample)
    {
        auto state = optest::Engine::tickAt(sample);
        return op.receive(0, value, state);
    }

    // Flushes the whole registry but returns only the events of the given sink; those of the other
    // one stay in its own list. The list is emptied afterwards, so the next call shows only what
    // came later.
    std::vector<juce::String> flush(RecordingSink& sink)
    {
        registry.flushAll(44100.0, 0);
        auto result = sink.flushed;
        sink.flushed.clear();
        return result;
    }

    // Declared first and so destroyed last. Binding to a device that appears later needs this loop
    // to run.
    optest::MessageLoop loop;
    optest::Engine engine;
    InProcessMidiDevices devices;
    MidiSinkRegistry registry{nullptr};
    std::shared_ptr<RecordingSink> sinkA = std::make_shared<RecordingSink>("A");
    std::shared_ptr<RecordingSink> sinkB = std::make_shared<RecordingSink>("B");
    // Declared last, so it is destroyed before the members it holds references to.
    std::unique_ptr<MidiOutputOperator> output;
};

// Key 0 is the one the fixture's receive helper sends to.
TEST_F(MidiOutputOperatorTest, HasOneUnnamedMidiInletNoOutletsAndShowsNone)
{
    ASSERT_EQ(output->getInlets()->size(), 1);
    EXPECT_EQ(output->getInlets()->getKey(0), 0);
    EXPECT_EQ(output->getInlets()->getName(0), "");
    EXPECT_EQ(output->getInlets()->getType(0), Pins::midi);
    EXPECT_EQ(output->getOutlets()->size(), 0);
    EXPECT_EQ(output->getIconNumber(), 11);
    EXPECT_EQ(output->getDisplayText(), "None");
}

TEST_F(MidiOutputOperatorTest, ANoteReceivedAtSample37LandsAtPosition37OfTheSinksBlock)
{
    output->getDeviceAttribute().setValue("A");
    EXPECT_EQ(output->getDisplayText(), "A");
    EXPECT_EQ(sinkA->getUseCount(), 1);

    EXPECT_TRUE(receive(*output, engine.factory.makeNoteOn(60, 100, 1, false), 37));
    // 90 is a note-on for channel 1, 3c is key 60 and 64 is velocity 100, in hex.
    EXPECT_EQ(flush(*sinkA), std::vector<juce::String>{"37: 903c64"});
}

TEST_F(MidiOutputOperatorTest, EveryMidiKindReachesTheSinkUnchanged)
{
    const std::uint8_t sysexBytes[] = {0xf0, 0x7d, 0x01, 0xf7};

    struct Case
    {
        const vm::Object* value;
        juce::String expected;
    };

    auto& f = engine.factory;
    // The low half of the status byte is the channel minus one: channel 16 gives f. Numbers of 14
    // bits go out with the low seven bits first: 8192 is 64 * 128 + 0, hence 00 40, and 257 is 2 *
    // 128 + 1, hence 01 02. The uncoupled flag of the note-off leaves no trace in the bytes.
    const Case cases[] = {
        {f.makeNoteOn(127, 127, 16, false), "0: 9f7f7f"},
        {f.makeNoteOff(127, 0, 16, true), "0: 8f7f00"},
        {f.makeProgram(9, 2), "0: c109"},
        {f.makeCc(7, 99, 3), "0: b20763"},
        {f.makePitchBend(8192, 1), "0: e00040"},
        {f.makeChannelPressure(33, 6), "0: d521"},
        {f.makePolyPressure(60, 20, 1), "0: a03c14"},
        {f.makeStart(), "0: fa"},
        {f.makeStop(), "0: fc"},
        {f.makeContinue(), "0: fb"},
        {f.makeClock(), "0: f8"},
        {f.makeSongPosition(257), "0: f20102"},
        {f.makeSysex(4, sysexBytes), "0: f07d01f7"},
    };

    output->getDeviceAttribute().setValue("A");

    for (auto& c : cases)
    {
        EXPECT_TRUE(receive(*output, c.value, 0));
        EXPECT_EQ(flush(*sinkA), std::vector<juce::String>{c.expected}) << c.expected;
    }
}

TEST_F(MidiOutputOperatorTest, DataValuesAndAnythingWhileUnboundAreDroppedAndTheValueTravelsOn)
{
    // No device is chosen yet. The note must be dropped, not kept for later: the flush after
    // binding to "A" would otherwise show it.
    EXPECT_TRUE(receive(*output, engine.factory.makeNoteOn(60, 100, 1, false), 0));

    output->getDeviceAttribute().setValue("A");
    EXPECT_TRUE(receive(*output, engine.factory.makeInt(42), 0));
    EXPECT_TRUE(flush(*sinkA).empty());
    EXPECT_TRUE(engine.consoleTexts().empty());
}

TEST_F(MidiOutputOperatorTest, SwitchingDevicesEndsTheOldSinksNotesOnlyWhenNobodyElseUsesIt)
{
    output->getDeviceAttribute().setValue("A");
    receive(*output, engine.factory.makeNoteOn(60, 100, 1, false), 0);
    receive(*output, engine.factory.makeNoteOn(64, 100, 2, false), 0);
    // Takes the two note-ons away, so that the next flush of this sink shows only what the switch
    // adds.
    flush(*sinkA);

    output->getDeviceAttribute().setValue("B");
    EXPECT_EQ(output->getDisplayText(), "B");
    EXPECT_EQ(sinkA->getUseCount(), 0);
    // The note-offs wait in the old sink and come with its next flush, at position 0 and each on
    // its own channel: key 60 on channel 1 and key 64, hex 40, on channel 2.
    EXPECT_EQ(flush(*sinkA), (std::vector<juce::String>{"0: 803c00", "0: 814000"}));
}

TEST_F(MidiOutputOperatorTest, SwitchingDevicesWhileAnotherOperatorUsesTheOldSinkEndsNoNotes)
{
    // The second operator never plays a note; being bound to the sink is enough to keep the first
    // one's note sounding there.
    auto second = makeOutput(2);
    second->getDeviceAttribute().setValue("A");
    output->getDeviceAttribute().setValue("A");
    receive(*output, engine.factory.makeNoteOn(60, 100, 1, false), 0);
    flush(*sinkA);

    output->getDeviceAttribute().setValue("B");
    EXPECT_EQ(sinkA->getUseCount(), 1);
    EXPECT_TRUE(flush(*sinkA).empty());
}

TEST_F(MidiOutputOperatorTest, DestroyingTheLastUserEndsTheHeldNotes)
{
    output->getDeviceAttribute().setValue("A");
    receive(*output, engine.factory.makeNoteOn(60, 100, 1, false), 5);
    flush(*sinkA);

    output.reset();
    EXPECT_EQ(sinkA->getUseCount(), 0);
    // The note began at sample 5, but its end is placed at position 0 of the next block.
    EXPECT_EQ(flush(*sinkA), std::vector<juce::String>{"0: 803c00"});
}

TEST_F(MidiOutputOperatorTest, ASystemOutputIsOpenedRegisteredAndReleasedWithItsLastUser)
{
    devices.addOutputPort("Synth");
    output->getDeviceAttribute().setValue("Synth");

    EXPECT_EQ(output->getDisplayText(), "Synth");
    auto sink = registry.find("Synth");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink.get(), output->getSink().get());
    // Gives up the test's own reference, so that the operator is the last user when it lets go
    // below.
    sink.reset();

    output->getDeviceAttribute().setValue("None");
    EXPECT_FALSE(registry.contains("Synth"));
    EXPECT_EQ(output->getDisplayText(), "None");
}

TEST_F(MidiOutputOperatorTest, AnAbsentDeviceIsWaitedForAndBoundOnceItAppears)
{
    output->getDeviceAttribute().setValue("Later");
    // While waiting, the display is the same as with no device chosen; only the waiting flag tells
    // the two apart.
    EXPECT_EQ(output->getDisplayText(), "None");
    EXPECT_TRUE(output->isWaitingForDevice());

    registry.add("Later", std::make_shared<RecordingSink>("Later"));
    // The operator may bind some time after the sink was added, so the message loop runs until it
    // has.
    ASSERT_TRUE(loop.runUntil([&] { return output->getSink() != nullptr; }));
    EXPECT_EQ(output->getDisplayText(), "Later");
    EXPECT_FALSE(output->isWaitingForDevice());
}

TEST_F(MidiOutputOperatorTest, TheStatusFollowsTheSinksNameAndEveryChangeIsBroadcast)
{
    StatusWatcher watcher;
    static_cast<Broadcaster&>(*output).addListener(&watcher);

    output->getDeviceAttribute().setValue("A");
    EXPECT_EQ(watcher.count, 1);

    sinkA->rename("Track 1");
    EXPECT_EQ(output->getDisplayText(), "Track 1");
    EXPECT_EQ(watcher.count, 2);

    output->getDeviceAttribute().setValue("None");
    // The operator has left this sink, so the rename must not reach the watcher: the third count
    // below comes from choosing "None".
    sinkA->rename("Track 2");
    EXPECT_EQ(output->getDisplayText(), "None");
    EXPECT_EQ(watcher.count, 3);

    // The watcher is a local variable and ends before the fixture's operator does.
    static_cast<Broadcaster&>(*output).removeListener(&watcher);
}

TEST_F(MidiOutputOperatorTest, TheHostOutputHandsTheNoteBackInItsBlock)
{
    auto hostOutput = std::make_shared<GenericMidiOutput>("Host", nullptr);
    registry.add("Host", hostOutput);
    output->getDeviceAttribute().setValue("Host");

    receive(*output, engine.factory.makeNoteOn(48, 90, 1, false), 200);
    // The note goes through two stages: the flush moves it into the host output, and taking the
    // block copies it from there. Position 200 lies within the 512 samples asked for.
    registry.flushAll(44100.0, 0);
    juce::MidiBuffer returned;
    hostOutput->takeBlock(returned, 512);

    ASSERT_EQ(returned.getNumEvents(), 1);
    // The event refers to bytes inside the buffer, so the buffer has to outlive it.
    const auto event = *returned.cbegin();
    EXPECT_EQ(event.samplePosition, 200);
    EXPECT_TRUE(event.getMessage().isNoteOn());
}

} // namespace
