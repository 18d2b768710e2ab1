/*
 * Tests the stored list of sync sources and the listener that opens their ports and steers a
 * player. Changes to SyncSources reach SyncListener by broadcast; MIDI messages injected into an
 * open port then pass through the listener's clock to TestPlayer, which records its commands as
 * text. The device time is moved by hand, so the spacing of the clocks, and with it the tempo, is
 * exact.
 */
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/SyncListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using midi::SyncListener;
using midi::SyncSources;

// A standalone player stand-in that records the commands it is given.
struct TestPlayer : midi::SyncPlayer
{
    // Rounding to two decimals makes the text stable: clocks 20.833 ms apart give 60000 / (24 *
    // 20.833) = 120.002, recorded as "120.00".
    void setTempo(double bpm) override { add("tempo " + juce::String(bpm, 2).toStdString()); }
    void setPosition(double quarters) override { add("position " + juce::String(quarters, 1).toStdString()); }
    void setPlaying(bool playing) override { add(playing ? "play" : "stop"); }

    void add(const std::string& command)
    {
        // Commands can come from an input thread while the test thread calls taken().
        const std::lock_guard<std::mutex> guard(lock);
        commands.push_back(command);
    }

    std::vector<std::string> taken()
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Empties the list under the same lock, so a command is neither lost nor returned twice.
        return std::exchange(commands, {});
    }

    std::mutex lock;
    std::vector<std::string> commands;
};

juce::PropertySet settingsWith(const char* xml)
{
    juce::PropertySet settings;
    // The parsed element lives until the end of this statement, which is long enough because
    // setValue() stores it as text.
    settings.setValue("Synchronisation", juce::parseXML(juce::String(xml)).get());
    return settings;
}

TEST(SyncSources, onlyMidiClockSourcesAreReadAndEverySourceIsWrittenAsOne)
{
    // B is dropped for its type and C for its tag, while the name of the root element does not
    // matter. Saving uses the root name Sources whatever was read.
    auto settings = settingsWith(
        "<Anything><Source Device=\"A\" Type=\"MIDIClock\"/><Source Device=\"B\" Type=\"Other\"/>"
        "<Other Device=\"C\" Type=\"MIDIClock\"/><Source Device=\"D\" Type=\"MIDIClock\"/></Anything>");
    SyncSources sources;
    sources.load(settings);
    ASSERT_EQ(sources.count(), 2);
    EXPECT_EQ(sources.getSource(0).device, "A");
    EXPECT_EQ(sources.getSource(1).device, "D");

    juce::PropertySet saved;
    sources.save(saved);
    EXPECT_EQ(
        saved.getValue("Synchronisation").removeCharacters("\r\n"),
        juce::String(
            "<Sources><Source Device=\"A\" Type=\"MIDIClock\"/><Source Device=\"D\" Type=\"MIDIClock\"/>"
            "</Sources>"));
}

TEST(SyncSources, removingTakesEveryEntryOfTheDeviceAndBroadcastsOnlyWhenSomethingWent)
{
    struct Counter : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++count; }
        int count = 0;
    } counter;

    SyncSources sources;
    sources.addListener(&counter);
    // The same device may be listed twice, and each add broadcasts.
    sources.add("A", SyncSources::midiClock);
    sources.add("A", SyncSources::midiClock);
    sources.add("B", SyncSources::midiClock);
    EXPECT_EQ(counter.count, 3);

    // Both entries for A go in one step with one broadcast, taking the count from 3 to 4.
    sources.remove("A");
    EXPECT_EQ(sources.count(), 1);
    EXPECT_EQ(counter.count, 4);
    sources.remove("missing");
    EXPECT_EQ(counter.count, 4);

    juce::PropertySet empty;
    // Loading settings without a stored list empties the sources instead of keeping the old ones,
    // and that counts as a change.
    sources.load(empty);
    EXPECT_EQ(sources.count(), 0);
    EXPECT_EQ(counter.count, 5);
    sources.removeListener(&counter);
}

class Sync : public ::testing::Test
{
protected:
    Sync()
    {
        devices.addInputPort("Clock In");
        devices.addInputPort("Keys");
        devices.setTime(1000.0);
    }

    void send(const juce::MidiMessage& message) { devices.inject("Clock In", message); }

    void sendClocks(int count, double interval)
    {
        for (int i = 0; i < count; ++i)
        {
            // The time moves after each clock, so the first clock of the next call follows at the
            // same spacing and several calls form one even stream.
            send(juce::MidiMessage::midiClock());
            devices.advance(interval);
        }
    }

    // Declared first, so that JUCE is running before the other members are built and until after
    // they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    InProcessMidiDevices devices;
    SyncSources sources;
    TestPlayer player;
};

TEST_F(Sync, theChosenPortsOpenAndCloseWithTheSources)
{
    SyncListener listener(sources, &player, devices);
    // The listener was built with an empty list; it opens the port because of the broadcast from
    // add().
    sources.add("Clock In", SyncSources::midiClock);
    sources.add("Not Plugged", SyncSources::midiClock);
    EXPECT_TRUE(listener.isDeviceOpen("Clock In"));
    EXPECT_FALSE(listener.isDeviceOpen("Keys"));
    EXPECT_FALSE(listener.isDeviceOpen("Not Plugged"));

    // The source stayed in the list while its port was missing, so refresh() can open it once it
    // appears.
    devices.addInputPort("Not Plugged");
    listener.refresh();
    EXPECT_TRUE(listener.isDeviceOpen("Not Plugged"));

    sources.remove("Clock In");
    EXPECT_FALSE(listener.isDeviceOpen("Clock In"));
}

TEST_F(Sync, theClockDrivesThePlayerWhileEnabled)
{
    SyncListener listener(sources, &player, devices);
    sources.add("Clock In", SyncSources::midiClock);

    sendClocks(3, 20.833);
    EXPECT_TRUE(player.taken().empty());

    listener.setEnabled(true);
    // A tempo needs the distance between two clocks, so the first reports nothing and the second
    // gives the one command.
    sendClocks(2, 20.833);
    EXPECT_EQ(player.taken(), (std::vector<std::string>{"tempo 120.00"}));

    // Song position 32 sixteenths, continue, then a clock: quarter 8, then play.
    send(juce::MidiMessage::songPositionPointer(32));
    send(juce::MidiMessage::midiContinue());
    EXPECT_TRUE(player.taken().empty());
    // The tempo is unchanged and is not reported again; this clock brings just the pending
    // position, 32 / 4 = 8 quarters, and the start.
    sendClocks(1, 20.833);
    EXPECT_EQ(player.taken(), (std::vector<std::string>{"position 8.0", "play"}));

    // Stop acts at once, while continue and start wait for the next clock.
    send(juce::MidiMessage::midiStop());
    EXPECT_EQ(player.taken(), (std::vector<std::string>{"stop"}));

    send(juce::MidiMessage::midiStart());
    sendClocks(1, 20.833);
    EXPECT_EQ(player.taken(), (std::vector<std::string>{"position 0.0", "play"}));
}

TEST_F(Sync, disablingResetsTheClockSoThatTheNextEnablingMeasuresAfresh)
{
    SyncListener listener(sources, &player, devices);
    sources.add("Clock In", SyncSources::midiClock);
    listener.setEnabled(true);
    sendClocks(3, 20.833);
    // Drops the commands recorded so far, so that the checks below see only later ones.
    player.taken();

    listener.setEnabled(false);
    sendClocks(20, 20.833);
    EXPECT_TRUE(player.taken().empty());

    // The twenty clocks sent while disabled must leave no trace: the first clock after enabling
    // has nothing to be measured against, and the second reports the tempo.
    listener.setEnabled(true);
    sendClocks(1, 20.833);
    EXPECT_TRUE(player.taken().empty());
    sendClocks(1, 20.833);
    EXPECT_EQ(player.taken(), (std::vector<std::string>{"tempo 120.00"}));
}

TEST_F(Sync, switchingSyncWhileClocksArriveOnAnotherThreadIsSafe)
{
    SyncListener listener(sources, &player, devices);
    sources.add("Clock In", SyncSources::midiClock);
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::atomic<int> delivered{0};

    // Clocks at 120 BPM, the input thread alone moving the time forward.
    std::thread input(
        [&]
        {
            while (!done.load())
            {
                sent.fetch_add(1);
                if (devices.inject("Clock In", juce::MidiMessage::midiClock()))
                    delivered.fetch_add(1);
                devices.advance(20.833);
            }
        });

    // Waits for the first delivery, so the switching really overlaps with arriving clocks.
    while (delivered.load() == 0)
        std::this_thread::yield();
    // The last i is 1999, which is odd, so the loop ends with sync disabled.
    for (int i = 0; i < 2000; ++i)
        listener.setEnabled(i % 2 == 0);

    done = true;
    // Once the thread has ended, the two counters can be compared and this thread may move the
    // device time itself.
    input.join();

    // The port stayed open throughout and whatever the interleaving, the clock
    // only ever measured the tempo it was sent at.
    EXPECT_GT(sent.load(), 0);
    EXPECT_EQ(delivered.load(), sent.load());
    EXPECT_FALSE(listener.isEnabled());
    for (const auto& command : player.taken())
        EXPECT_EQ(command, "tempo 120.00");

    // Disabled last, so the clock was reset: enabling again measures afresh,
    // reporting from the second clock on.
    listener.setEnabled(true);
    sendClocks(1, 20.833);
    EXPECT_TRUE(player.taken().empty());
    sendClocks(1, 20.833);
    EXPECT_EQ(player.taken(), (std::vector<std::string>{"tempo 120.00"}));
}

} // namespace
