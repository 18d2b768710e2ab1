/*
 * Checks the MIDI sinks, the sources and their registries by comparing exact bytes and sample
 * positions. Events put into a sink by its send methods wait there until flush() or flushAll()
 * passes them to send() in one batch, and RecordingSink keeps the batches in order, so
 * received.at(n) belongs to flush n, counted from zero. Sources run the other way: fillAll() makes
 * a registered source prepare its block, which is then read from its events buffer. Lamps counts
 * the signals for both directions.
 */
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The bytes are held as int so that expected lists can use computed values such as 0xb0 + channel,
// which would be a narrowing error in braces with a byte type.
struct Event
{
    std::vector<int> bytes;
    int position;
    bool operator==(const Event& o) const { return bytes == o.bytes && position == o.position; }
};

// GoogleTest finds this operator through the namespace of Event, so the two must stay together. A
// failed comparison then shows decimal numbers, such as "@5: 144 127 127".
std::ostream& operator<<(std::ostream& s, const Event& e)
{
    s << "@" << e.position << ":";

    for (auto b : e.bytes)
        s << " " << b;

    return s;
}

// Copies the bytes out, because m.data points into the buffer and is valid only while the buffer
// is unchanged.
std::vector<Event> eventsOf(const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;

    for (const auto m : buffer)
        events.push_back({std::vector<int>(m.data, m.data + m.numBytes), m.samplePosition});

    return events;
}

/** Keeps every buffer it is sent. */
class RecordingSink : public MidiSink
{
public:
    explicit RecordingSink(juce::String n) : name(std::move(n)) {}
    juce::String getName() const override { return name; }
    void onReleased() override { ++releases; }
    void send(const juce::MidiBuffer& events, double rate, int delay) override
    {
        // An empty buffer adds an entry too, which lets a test tell a flush with nothing to send
        // from no flush at all.
        received.push_back(eventsOf(events));
        lastRate = rate;
        lastDelay = delay;
    }

    juce::String name;
    std::vector<std::vector<Event>> received;
    double lastRate = 0;
    int lastDelay = 0;
    int releases = 0;
};

struct Lamps : MidiIndicators
{
    void signalMidiIn() override { ++ins; }
    void signalMidiOut() override { ++outs; }
    int ins = 0, outs = 0;
};

TEST(MidiSinkSending, valuesAreClampedNeverRefused)
{
    RecordingSink sink("s");
    // The arguments are key, velocity, channel and position. Channel 0 is raised to 1, giving
    // status 0x90; in the next call channel 17 is lowered to 16 and 20000 to 16383, giving 0xef
    // 127 127.
    sink.sendNoteOn(200, 300, 0, 5);
    sink.sendPitchBend(20000, 17, 6);
    sink.sendController(-4, 128, 3, 7);
    sink.flush(44100, 0);

    EXPECT_EQ(sink.received.at(0),
              (std::vector<Event>{{{0x90, 127, 127}, 5}, {{0xef, 127, 127}, 6}, {{0xb2, 0, 127}, 7}}));
    // The held note is counted under the clamped key 127 and channel 1, not under 200 and 0.
    EXPECT_EQ(sink.getHeldNotes().count(127, 1), 1);
}

TEST(MidiSinkSending, systemMessagesAndSongPositions)
{
    RecordingSink sink("s");
    sink.sendClock(0);
    sink.sendStart(1);
    sink.sendContinue(2);
    sink.sendStop(3);
    // Song positions are cut to 14 bits rather than clamped: 0x4081 loses its top bit and becomes
    // 0x81, sent as the low seven bits 0x01 and then the high seven bits 0x01. Clamping would have
    // given 0x7f 0x7f.
    sink.sendSongPosition(0x4081, 4);
    sink.sendProgramChange(5, 2, 5);
    sink.sendChannelPressure(6, 2, 6);
    sink.sendAftertouch(60, 7, 2, 7);
    sink.flush(44100, 0);

    EXPECT_EQ(sink.received.at(0), (std::vector<Event>{{{0xf8}, 0},
                                                       {{0xfa}, 1},
                                                       {{0xfb}, 2},
                                                       {{0xfc}, 3},
                                                       {{0xf2, 0x01, 0x01}, 4},
                                                       {{0xc1, 5}, 5},
                                                       {{0xd1, 6}, 6},
                                                       {{0xa1, 60, 7}, 7}}));
}

TEST(MidiSinkSending, rawNoteMessagesAreCountedAndOthersPassUnchanged)
{
    RecordingSink sink("s");
    const std::uint8_t on[] = {0x91, 60, 200};
    const std::uint8_t onZero[] = {0x91, 60, 0};
    const std::uint8_t program[] = {0xc0, 3};
    // A raw note goes through the same clamping and counting as sendNoteOn(): velocity 200 becomes
    // 127. The later note-on with velocity zero leaves as note-off 0x81 and takes the count back
    // from 1 to 0.
    sink.sendRaw(3, on, 0);
    EXPECT_EQ(sink.getHeldNotes().count(60, 2), 1);
    sink.sendRaw(3, onZero, 1);
    sink.sendRaw(2, program, 2);
    sink.flush(44100, 0);

    EXPECT_EQ(sink.received.at(0),
              (std::vector<Event>{{{0x91, 60, 127}, 0}, {{0x81, 60, 0}, 1}, {{0xc0, 3}, 2}}));
    EXPECT_TRUE(sink.getHeldNotes().isEmpty());
}

TEST(MidiSinkSending, theLastReleaseEndsEveryHeldNoteAtTheNextFlush)
{
    RecordingSink sink("s");
    sink.retain();
    sink.retain();
    sink.sendNoteOn(64, 100, 2, 10);
    // The same key is struck twice, so it is counted twice and needs two note-offs.
    sink.sendNoteOn(64, 100, 2, 11);
    sink.flush(44100, 0);

    // Two users hold the sink, so the first release must leave its notes sounding and must not
    // call onReleased().
    sink.release();
    EXPECT_EQ(sink.releases, 0);
    sink.release();
    EXPECT_EQ(sink.releases, 1);

    // Nothing new was sent since the last flush, so this batch holds just the two note-offs, both
    // at position 0. The flush after it must be empty, or the notes would be ended again and
    // again.
    sink.flush(44100, 0);
    EXPECT_EQ(sink.received.at(1), (std::vector<Event>{{{0x81, 64, 0}, 0}, {{0x81, 64, 0}, 0}}));

    sink.flush(44100, 0);
    EXPECT_TRUE(sink.received.at(2).empty());
}

TEST(MidiSinkRegistryTest, allNotesOffReachesEverySinkOnceAsController123OnEveryChannel)
{
    MidiSinkRegistry registry(nullptr);
    auto a = std::make_shared<RecordingSink>("a");
    auto b = std::make_shared<RecordingSink>("b");
    registry.add("a", a);
    registry.add("b", b);
    a->sendNoteOn(60, 1, 1, 0);

    registry.requestAllNotesOff();
    registry.flushAll(48000, 32);

    std::vector<Event> expected;

    // Channel bytes run from 0 to 15, so the status bytes are 0xb0 to 0xbf.
    for (int channel = 0; channel < 16; ++channel)
        expected.push_back({{0xb0 + channel, 123, 0}, 0});

    EXPECT_EQ(b->received.at(0), expected);
    // The waiting note stays in front of the sixteen controllers. The held count is cleared along
    // with them, so no separate note-off for key 60 follows.
    expected.insert(expected.begin(), {{0x90, 60, 1}, 0});
    EXPECT_EQ(a->received.at(0), expected);
    EXPECT_TRUE(a->getHeldNotes().isEmpty());
    EXPECT_EQ(a->lastRate, 48000);
    EXPECT_EQ(a->lastDelay, 32);

    // The request is used up by one flush; a second one sends nothing.
    registry.flushAll(48000, 32);
    EXPECT_TRUE(a->received.at(1).empty());
}

TEST(MidiSinkRegistryTest, aNameKeepsItsFirstSinkAndRemovalDropsEveryEntryOfASink)
{
    MidiSinkRegistry registry(nullptr);
    auto first = std::make_shared<GenericMidiOutput>("Host", nullptr);
    auto second = std::make_shared<GenericMidiOutput>("Host", nullptr);
    registry.add("Host", first);
    // Both sinks are called "Host", so comparing pointers is what shows that this second add was
    // ignored.
    registry.add("Host", second);
    registry.add("Alias", first);
    EXPECT_EQ(registry.find("Host"), first);

    // Removal goes by sink and not by name, so both names of this sink disappear together. The
    // ignored second sink does not move up into the free place.
    registry.remove(first.get());
    EXPECT_FALSE(registry.contains("Host"));
    EXPECT_FALSE(registry.contains("Alias"));
    EXPECT_EQ(registry.find("Host"), nullptr);
}

TEST(HostOutput, delaysTheEventsAndHandsThemOnSliceBySlice)
{
    struct Case
    {
        int delay;
        std::vector<Event> firstTake, secondTake;
    };

    // With a delay of 64 the events move to 74 and 164. The first slice covers 0 to 127, so the
    // second event comes out of the next slice at 164 - 128 = 36. Without a delay both fit into
    // the first slice.
    const Case cases[] = {
        {64, {{{0x90, 1, 1}, 74}}, {{{0x90, 2, 1}, 36}}},
        {0, {{{0x90, 1, 1}, 10}, {{0x90, 2, 1}, 100}}, {}},
    };

    for (const auto& c : cases)
    {
        Lamps lamps;
        MidiSinkRegistry registry(&lamps);
        auto host = std::make_shared<GenericMidiOutput>("Host", &lamps);
        registry.add("Host", host);
        host->sendNoteOn(1, 1, 1, 10);
        host->sendNoteOn(2, 1, 1, 100);
        registry.flushAll(44100, c.delay);

        juce::MidiBuffer take;
        host->takeBlock(take, 128);
        EXPECT_EQ(eventsOf(take), c.firstTake) << c.delay;

        take.clear();
        host->takeBlock(take, 128);
        EXPECT_EQ(eventsOf(take), c.secondTake) << c.delay;
        // One flush with two events, taken in two slices, gives one signal in total.
        EXPECT_EQ(lamps.outs, 1);
    }
}

/** Counts its preparations. */
class CountingSource : public MidiSource
{
public:
    void prepare(double rate) override { rates.push_back(rate); }
    void fillBlock(const juce::MidiBuffer& host, int n) override
    {
        ++fills;
        lastLength = n;
        events = host;
    }

    std::vector<double> rates;
    int fills = 0, lastLength = 0;
};

TEST(MidiSourceRegistryTest, sourcesArePreparedWhenAddedAndWhenTheRateChanges)
{
    MidiSourceRegistry registry(nullptr);
    auto source = std::make_shared<CountingSource>();
    registry.add("x", source);
    registry.add("x", std::make_shared<CountingSource>());
    // Adding the source and setting two rates leaves two preparations, so 44100 must not be
    // prepared twice.
    registry.setSampleRate(44100.0);
    registry.setSampleRate(48000.0);

    EXPECT_EQ(source->rates, (std::vector<double>{44100.0, 48000.0}));

    juce::MidiBuffer host;
    host.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);
    registry.fillAll(host, 64);
    EXPECT_EQ(source->fills, 1);
    EXPECT_EQ(source->lastLength, 64);
    EXPECT_EQ(source->events.getNumEvents(), 1);
}

TEST(MidiSourceRegistryTest, theHostSourceKeepsWhatItsOwnerWrote)
{
    MidiSourceRegistry registry(nullptr);
    std::shared_ptr<MidiSource> host = makeRawMidiSource();
    registry.add("Host", host);
    host->events.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);
    // The host block is empty here, yet the event written straight into the source must survive
    // the fill.
    registry.fillAll({}, 64);
    EXPECT_EQ(host->events.getNumEvents(), 1);
}

TEST(HardwareMidiSource, aMissingInputGivesASourceWithoutEvents)
{
    InProcessMidiDevices devices;
    MidiSourceRegistry registry(nullptr);
    // The result is still a usable source and not null, so callers can register and fill it
    // without asking whether the port exists.
    std::shared_ptr<MidiSource> source = openPhysicalMidiSource("Nowhere", registry, devices);
    registry.add("Nowhere", source);
    registry.fillAll({}, 64);
    EXPECT_TRUE(source->events.isEmpty());
}

TEST(HardwareMidiSource, injectedMessagesArriveInTheNextSliceAndTheLastReleaseLeavesTheRegistry)
{
    InProcessMidiDevices devices;
    devices.addInputPort("Keys");
    Lamps lamps;
    MidiSourceRegistry registry(&lamps);
    std::shared_ptr<MidiSource> source = openPhysicalMidiSource("Keys", registry, devices);
    registry.add("Keys", source);
    source->retain();

    devices.setTime(1000.0);
    ASSERT_TRUE(devices.inject("Keys", juce::MidiMessage::noteOn(2, 61, (juce::uint8)90)));
    // The message came 1 ms before the end of the block, which is 44.1 samples at 44100 Hz. 441 -
    // 44.1 = 396.9, and position 396 is expected.
    devices.setTime(1001.0);
    registry.fillAll({}, 441);

    EXPECT_EQ(eventsOf(source->events), (std::vector<Event>{{{0x91, 61, 90}, 396}}));
    EXPECT_EQ(lamps.ins, 1);

    // A message is delivered once, so a fill with no new input must clear the previous block.
    registry.fillAll({}, 441);
    EXPECT_TRUE(source->events.isEmpty());

    // This matches the one retain() above. The last release also closes the input port, which is
    // why inject() then reports failure.
    source->release();
    EXPECT_FALSE(registry.contains("Keys"));
    EXPECT_FALSE(devices.inject("Keys", juce::MidiMessage::noteOn(2, 61, (juce::uint8)90)));
}

} // namespace
