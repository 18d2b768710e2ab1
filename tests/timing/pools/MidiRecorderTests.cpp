/*
 * Feeds a recorder with start, tempo, raw MIDI bytes and stop, and checks what reaches the pool.
 * The calls go into a ring, a job on a background thread turns them into a take, and the take
 * arrives as an undoable action performed while the message loop runs. So a test has to call
 * addJob and turn the loop before it may look at an element. Where the ring's limits are measured,
 * addJob comes last so that nothing is drained in between.
 */
#include "PoolTestSupport.h"
#include "foundation/undo/AbstractAction.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/WriteToMidiPool.h"

#include <gtest/gtest.h>

using namespace midi;

namespace
{
// The name is the stem of "Bass 1" and "Bass 2"; the number of track names decides how many tracks
// the file gets.
class Tracks : public WriteToMidiPool::TrackConfig
{
public:
    juce::String getName() override { return "Bass"; }
    std::vector<juce::String> getTrackNames() override { return names; }

    // The empty entry still takes up track 1, which then has no name. Public so that a test can
    // clear the list.
    std::vector<juce::String> names{"Low", "", "High"};
};

/** A pool, a "jobs" thread and a recorder whose actions land in a list of undo steps. */
class MidiRecorderRig
{
public:
    MidiRecorderRig()
        : recorder(
              pool, tracks, jobs,
              [this](std::shared_ptr<AbstractAction> action, bool)
              {
                  // Only an action that succeeded is kept, so each entry in steps can be undone.
                  if (!action->perform())
                      return false;

                  steps.push_back(std::move(action));
                  return true;
              },
              [] { return juce::Time(1609495200000); })
    {
        jobs.startThread();
    }

    // Takes the job off before the thread ends, and both before the members it uses are destroyed.
    ~MidiRecorderRig()
    {
        recorder.removeJob();
        jobs.stopThread(2000);
    }

    // The low half of status is the channel, counted from 0, and is independent of track: 0x91
    // with track 2 is channel 2 on the third track.
    void note(std::int32_t time, std::uint8_t track, std::uint8_t status, std::uint8_t note,
              std::uint8_t velocity)
    {
        const std::uint8_t bytes[] = {status, note, velocity};
        recorder.sendMessage(time, track, bytes, 3);
    }

    // The loop must turn here, because a finished take is added from it and not from the job's
    // thread. Assert the result before touching an element.
    bool waitForElements(int count)
    {
        return loop.runUntil([&] { return pool.getNumElements() == count; });
    }

    /** Lets the job drain whatever is in the ring. */
    void settle()
    {
        // The condition is never true, so the loop runs for its whole limit. Meant for tests that
        // expect nothing to arrive and so have no count to wait for.
        loop.runUntil([] { return false; }, 200);
    }

    std::shared_ptr<const juce::MidiFile> file(int index) { return pool.getElement(index)->getMidiFile(); }

    pooltest::MessageLoop loop;
    Pool pool;
    Tracks tracks;
    juce::TimeSliceThread jobs{"jobs"};
    std::vector<std::shared_ptr<AbstractAction>> steps;
    // Declared last: it is built from the members above, its callback writes to steps, and it is
    // destroyed before them.
    WriteToMidiPool recorder;
};

// Drops meta events such as names, tempo and end of track. SysEx is not a meta event and stays in.
std::vector<juce::MidiMessage> channelEvents(const juce::MidiMessageSequence& track)
{
    std::vector<juce::MidiMessage> events;

    for (auto* event : track)
        if (!event->message.isMetaEvent())
            events.push_back(event->message);

    return events;
}

juce::String runMidicsv(const juce::File& midiFile)
{
    juce::ChildProcess process;

    if (!process.start(juce::StringArray{"midicsv", midiFile.getFullPathName()}))
        return {};

    // Read to the end before waiting: a child whose output pipe is full blocks and would not
    // finish.
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(5000);
    return output;
}
} // namespace

TEST(MidiPoolRecorder, ATakeBecomesOneUndoableElementWithItsTracksAtNineHundredSixtyTicks)
{
    MidiRecorderRig rig;
    rig.recorder.addJob();
    rig.recorder.start(0);
    rig.recorder.setTempo(0, 120.0);
    rig.recorder.setTimeSignature(0, 3, 4);
    rig.note(0, 0, 0x90, 40, 100);
    rig.note(480, 0, 0x80, 40, 0);
    rig.note(960, 2, 0x91, 72, 90);
    rig.note(1440, 2, 0x91, 72, 0); // a note-on of velocity 0 ends the note as well
    rig.recorder.stop(1920);

    ASSERT_TRUE(rig.waitForElements(1));
    auto* element = rig.pool.getElement(0);
    EXPECT_EQ(element->getName(), "Bass 1");
    EXPECT_EQ(element->getModificationTime().toMilliseconds(), 1609495200000);
    EXPECT_EQ(rig.steps.size(), 1u);

    auto file = element->getMidiFile();
    EXPECT_EQ(file->getTimeFormat(), 960);
    ASSERT_EQ(file->getNumTracks(), 3);
    EXPECT_EQ(element->getTrackName(0), std::optional<juce::String>("Low"));
    EXPECT_EQ(element->getTrackName(1), std::nullopt);
    EXPECT_EQ(element->getTrackName(2), std::optional<juce::String>("High"));
    EXPECT_EQ(file->getTrack(1)->getNumEvents(), 0); // unnamed and silent

    auto low = channelEvents(*file->getTrack(0));
    ASSERT_EQ(low.size(), 2u);
    EXPECT_TRUE(low[0].isNoteOn());
    EXPECT_EQ(low[1].getTimeStamp(), 480.0);
    // Two events show that the velocity-0 note-on ended the note. Had it still counted as held,
    // the stop at 1920 would have added a note-off.
    EXPECT_EQ(channelEvents(*file->getTrack(2)).size(), 2u);

    // The search covers all tracks, so a count of 1 also rules out a tempo repeated per track. 120
    // beats a minute give 60 / 120 = 0.5 seconds per quarter.
    juce::MidiMessageSequence tempi;
    file->findAllTempoEvents(tempi);
    ASSERT_EQ(tempi.getNumEvents(), 1);
    EXPECT_DOUBLE_EQ(tempi.getEventPointer(0)->message.getTempoSecondsPerQuarterNote(), 0.5);

    ASSERT_TRUE(rig.steps[0]->undo());
    EXPECT_EQ(rig.pool.getNumElements(), 0);
}

TEST(MidiPoolRecorder, MidicsvReadsARecordedTakeWithNineHundredSixtyTicksAndTempo500000)
{
    MidiRecorderRig rig;
    rig.recorder.addJob();
    rig.recorder.start(0);
    rig.recorder.setTempo(0, 120.0);
    rig.recorder.setTimeSignature(0, 4, 4);
    rig.note(0, 0, 0x90, 60, 100);
    rig.note(960, 0, 0x80, 60, 0);
    rig.recorder.stop(1920);
    ASSERT_TRUE(rig.waitForElements(1));

    // Stored the way the section stores it, then decoded again.
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE(rig.file(0)->writeTo(bytes, 1));
    pooltest::TempFolder folder;
    const auto midiFile = folder / "take.mid";
    ASSERT_TRUE(midiFile.replaceWithData(bytes.getData(), bytes.getDataSize()));

    const auto csv = runMidicsv(midiFile);
    ASSERT_TRUE(csv.isNotEmpty()) << "midicsv is installed by scripts/install-deps.sh";
    // Format 1, three tracks, 960 ticks per quarter. midicsv counts tracks from 1 and channels
    // from 0, so "1, 0, Note_on_c, 0" is the first track, tick 0, channel 1.
    EXPECT_TRUE(csv.contains("0, 0, Header, 1, 3, 960")) << csv;
    // Microseconds per quarter: 60,000,000 / 120 = 500000. The meter's lower number is a power of
    // two, so 4/4 reads as 4, 2.
    EXPECT_TRUE(csv.contains("1, 0, Tempo, 500000")) << csv;
    EXPECT_TRUE(csv.contains("1, 0, Time_signature, 4, 2,")) << csv;
    EXPECT_TRUE(csv.contains("1, 0, Title_t, \"Low\"")) << csv;
    EXPECT_TRUE(csv.contains("1, 0, Note_on_c, 0, 60, 100")) << csv;
    EXPECT_TRUE(csv.contains("1, 960, Note_off_c, 0, 60, 0")) << csv;
}

// Three note-ons for key 60 without a note-off need three note-offs at tick 3000; a plain held
// flag per key would give one.
TEST(MidiPoolRecorder, NotesHeldAtTheStopAreEndedThereOncePerStrike)
{
    MidiRecorderRig rig;
    rig.recorder.addJob();
    rig.recorder.start(0);
    rig.note(0, 0, 0x90, 60, 100);
    rig.note(10, 0, 0x90, 60, 100);
    rig.note(20, 0, 0x90, 60, 100);
    rig.note(30, 2, 0x95, 64, 100); // channel 6 on track 2
    rig.recorder.stop(3000);
    ASSERT_TRUE(rig.waitForElements(1));

    auto file = rig.file(0);
    int endsAtStop = 0;

    for (auto& message : channelEvents(*file->getTrack(0)))
        if (message.isNoteOff() && message.getTimeStamp() == 3000.0)
        {
            ++endsAtStop;
            EXPECT_EQ(message.getNoteNumber(), 60);
        }

    EXPECT_EQ(endsAtStop, 3);

    auto high = channelEvents(*file->getTrack(2));
    ASSERT_EQ(high.size(), 2u) << "channel 6 was struck once";
    EXPECT_TRUE(high[1].isNoteOff());
    // The end must carry the channel of its note-on, or the note would go on sounding.
    EXPECT_EQ(high[1].getChannel(), 6);
    EXPECT_EQ(high[1].getTimeStamp(), 3000.0);
}

TEST(MidiPoolRecorder, TwoTakesOfBassBecomeBass1AndBass2)
{
    MidiRecorderRig rig;
    rig.recorder.addJob();

    for (int take = 0; take < 2; ++take)
    {
        rig.recorder.start(0);
        rig.note(0, 0, 0x90, 60, 100);
        rig.recorder.stop(960);
        // Waiting inside the loop puts "Bass 1" into the pool before the second take begins.
        ASSERT_TRUE(rig.waitForElements(take + 1));
    }

    EXPECT_EQ(rig.pool.getElement(0)->getName(), "Bass 1");
    EXPECT_EQ(rig.pool.getElement(1)->getName(), "Bass 2");
}

// A tempo alone does not make a take, and no empty undo step is left behind either.
TEST(MidiPoolRecorder, ATakeWithoutMessagesAddsNothing)
{
    MidiRecorderRig rig;
    rig.recorder.addJob();
    rig.recorder.start(0);
    rig.recorder.setTempo(0, 120.0);
    rig.recorder.stop(960);
    rig.settle();

    EXPECT_EQ(rig.pool.getNumElements(), 0);
    EXPECT_TRUE(rig.steps.empty());
}

TEST(MidiPoolRecorder, WithoutTrackNamesATakeWithMessagesStillAddsAnElementWithoutTracks)
{
    MidiRecorderRig rig;
    // The recorder refers to tracks, so this change after construction still counts. The note then
    // has no track to go to, yet the element is added.
    rig.tracks.names.clear();
    rig.recorder.addJob();
    rig.recorder.start(0);
    rig.note(0, 0, 0x90, 60, 100);
    rig.recorder.stop(960);

    ASSERT_TRUE(rig.waitForElements(1));
    EXPECT_EQ(rig.file(0)->getNumTracks(), 0);
}

TEST(MidiPoolRecorder, ASecondStartWhileRecordingNeitherClearsNorRestartsTheTake)
{
    MidiRecorderRig rig;
    rig.recorder.addJob();
    rig.recorder.start(0);
    rig.note(0, 0, 0x90, 60, 100);
    rig.recorder.start(100);
    rig.note(200, 0, 0x80, 60, 0);
    rig.recorder.stop(960);

    ASSERT_TRUE(rig.waitForElements(1));
    // The note-on at 0 and the note-off at 200. A take cleared by the second start would hold only
    // the latter.
    EXPECT_EQ(channelEvents(*rig.file(0)->getTrack(0)).size(), 2u);
}

TEST(MidiPoolRecorder, AMessageOver1013BytesIsDroppedAndOneOf1013Arrives)
{
    MidiRecorderRig rig;
    std::vector<std::uint8_t> sysex(1014, 0x11);
    sysex.front() = 0xf0;

    rig.recorder.start(0);
    // The end byte is placed to suit each length, so both messages are complete SysEx and differ
    // only in size.
    sysex.back() = 0xf7;
    rig.recorder.sendMessage(0, 0, sysex.data(), 1014);
    sysex[1012] = 0xf7;
    rig.recorder.sendMessage(10, 0, sysex.data(), 1013);
    rig.recorder.stop(960);
    rig.recorder.addJob(); // everything waits in the ring until now

    ASSERT_TRUE(rig.waitForElements(1));
    auto events = channelEvents(*rig.file(0)->getTrack(0));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].getRawDataSize(), 1013);
    // The time tells which one came through: the longer message was sent at 0.
    EXPECT_EQ(events[0].getTimeStamp(), 10.0);
}

TEST(MidiPoolRecorder, AFullRingDropsRecordsSilently)
{
    MidiRecorderRig rig;
    std::vector<std::uint8_t> sysex(1013, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    rig.recorder.start(0); // 5 bytes
    // Eight messages bring the ring to 5 + 8 × 1023 = 8189 bytes; a ninth would need 9212. Each
    // record is 1013 message bytes plus 10 of its own.
    for (int i = 0; i < 9; ++i)
        rig.recorder.sendMessage(i, 0, sysex.data(), 1013); // 1023 bytes each: eight fit, the ninth does not
    rig.recorder.stop(960);                                 // nor does the stop: the take stays open
    rig.recorder.addJob();
    rig.settle();
    EXPECT_EQ(rig.pool.getNumElements(), 0);

    // The job has emptied the ring by now, so this stop fits and closes the take that was left
    // open.
    rig.recorder.stop(960);
    ASSERT_TRUE(rig.waitForElements(1));
    EXPECT_EQ(channelEvents(*rig.file(0)->getTrack(0)).size(), 8u);
}

TEST(MidiPoolRecorder, ATakeStillOnItsWayWhenTheRecorderIsDestroyedIsDropped)
{
    pooltest::MessageLoop loop;
    Pool pool;
    Tracks tracks;
    juce::TimeSliceThread jobs{"jobs"};
    jobs.startThread();
    int performed = 0;

    {
        WriteToMidiPool recorder(pool, tracks, jobs,
                                 [&](std::shared_ptr<AbstractAction>, bool) { return ++performed > 0; });
        // The recorder leaves its scope with the job still registered and the thread running,
        // without a call to removeJob.
        recorder.addJob();
        recorder.start(0);
        const std::uint8_t noteOn[] = {0x90, 60, 100};
        recorder.sendMessage(0, 0, noteOn, 3);
        recorder.stop(960);
        juce::Thread::sleep(300); // the job finishes the take; the message loop is not run meanwhile
    }

    // Whatever the job posted is delivered only now, after the recorder is gone, and must reach
    // neither the callback nor the pool.
    loop.runUntil([] { return false; }, 100);
    EXPECT_EQ(performed, 0);
    EXPECT_EQ(pool.getNumElements(), 0);
    jobs.stopThread(2000);
}
