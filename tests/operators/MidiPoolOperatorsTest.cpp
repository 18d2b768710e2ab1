/*
 * Records takes into a MIDI pool and plays pool elements back, with each tick driven by hand. For
 * the writer a tick is begin, values, end; a finished take reaches the pool later, once the
 * message loop runs, and is then read back by the external program midicsv. For the player a tick
 * is begin, an optional "play" value, run, end, and what it sends is collected as text. The player
 * sees the pool through snapshots, so a change to the pool has to be published before it counts.
 * Loop positions are ticks since playback began, modulo the loop's length.
 */
#include "OperatorRig.h"

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "operators/io/MidiPlayer.h"
#include "operators/io/WriteToMidiPoolOperator.h"
#include "operators/midi/MidiTypeIds.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "support/HeapCounter.h"
#include "support/TempFolder.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "timing/time/Signature.h"
#include "values/pins/PinsConfig.h"

#include <gtest/gtest.h>

namespace
{

namespace kinds = operators::types;

// Tests write the tempo straight into the field and nobody is notified, so a change takes effect
// when the source is next asked.
class FixedSignature final : public metre::SignatureSource
{
public:
    metre::Signature getSignature() const override { return signature; }
    void setSignature(const metre::Signature& s) override { signature = s; }
    metre::Signature signature;
};

// Keeps undoable steps in a plain list, so that their number can be checked.
class ListOfSteps final : public ActionHandler
{
public:
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        // An action that fails is not a step to undo and stays out of the list.
        if (!action->perform())
            return false;
        steps.push_back(std::move(action));
        return true;
    }
    // The action has already been carried out by the caller, so it is only listed and not
    // performed again.
    void addToHistory(std::shared_ptr<AbstractAction> action, bool) override { steps.push_back(std::move(action)); }
    std::vector<std::shared_ptr<AbstractAction>> steps;
};

// Only the tick and the transport flag differ between calls; the remaining arguments are the same
// throughout.
dataflow::CallState tickState(std::int64_t tick, bool playing = true)
{
    return dataflow::CallState(256, 2000000, playing, tick, 0);
}

/** A writer on a pool with a running "jobs" thread, ticked by hand. */
struct WriterRig
{
    WriterRig() { jobs.startThread(); }
    // The writer ends while the thread it was given is still running. After that the thread has up
    // to 2,000 ms to stop.
    ~WriterRig()
    {
        writer->release();
        writer->cleanRunState();
        writer.reset();
        jobs.stopThread(2000);
    }

    // Values passed in by the callback arrive between the start and the end of the tick, as they
    // would from other operators.
    void tick(const std::function<void(dataflow::CallState&)>& during = {})
    {
        auto state = tickState(clock);
        writer->beginTick(true, clock);
        if (during)
            during(state);
        writer->endTick(true, clock);
        // Advances last, so a feed inside the callback carries the tick in progress, and one
        // between two ticks carries the tick about to come.
        ++clock;
    }

    void ticks(int count)
    {
        for (int n = 0; n < count; ++n)
            tick();
    }

    bool feed(int inlet, const vm::Object* value)
    {
        auto state = tickState(clock);
        return writer->receive(inlet, value, state);
    }

    // Returns an empty string if midicsv cannot be started, so callers can tell a missing program
    // from a wrong take.
    juce::String csvOfElement(int index)
    {
        const auto file = folder / "take.mid";
        {
            // The stream lives in a block of its own, so that the file is completely written and
            // closed before the other program opens it.
            juce::FileOutputStream out(file);
            // A JUCE file stream starts at the end of an existing file. A second call in the same
            // test would otherwise append to the first take.
            out.setPosition(0);
            out.truncate();
            pool.getElement(index)->getMidiFile()->writeTo(out);
        }
        juce::ChildProcess midicsv;
        if (!midicsv.start(juce::StringArray{"midicsv", file.getFullPathName()}))
            return {};
        // Reads before waiting: a process with much to print could block on a full pipe if nobody
        // emptied it.
        auto text = midicsv.readAllProcessOutput();
        midicsv.waitForProcessToFinish(5000);
        return text;
    }

    optest::MessageLoop loop;
    optest::Engine engine;
    testsupport::TempFolder folder;
    midi::Pool pool;
    juce::TimeSliceThread jobs{"jobs"};
    FixedSignature signature;
    ListOfSteps actions;
    // Initialised after the members it takes references to, so it has to stay below them. The time
    // source always returns the same moment, which keeps takes independent of the real clock.
    std::unique_ptr<operators::WriteToMidiPoolOperator> writer =
        std::make_unique<operators::WriteToMidiPoolOperator>(1, 1, kinds::writeToMidiPool, nullptr,
                                                             engine.common, pool, jobs, signature, actions,
                                                             [] { return juce::Time(1609495200000); });
    // The tick that the next call will run.
    std::int64_t clock = 0;
};

// Counts lines, not occurrences: a line that contains the text twice counts once.
int countLines(const juce::String& csv, const juce::String& part)
{
    int count = 0;
    for (auto& line : juce::StringArray::fromLines(csv))
        if (line.contains(part))
            ++count;
    return count;
}

} // namespace

TEST(WriteToMidiPoolOperator, RecordsATakeWithItsTempoChangeOnceThatAnIndependentReaderReadsBack)
{
    WriterRig rig;
    auto& f = rig.engine.factory;
    rig.writer->initialiseRuntime();
    rig.signature.signature.bpm = 120.0;

    // Idle: a falsy "record" and track values change nothing.
    EXPECT_TRUE(rig.feed(0, f.makeBool(false)));
    EXPECT_TRUE(rig.feed(1, f.makeNoteOn(1, 1, 1, false)));
    EXPECT_FALSE(rig.writer->isRecording());
    rig.ticks(3);

    // Three idle ticks have passed, so this is tick 3 of the clock and tick 0 of the take.
    // Positions in the file count from here.
    rig.tick([&](dataflow::CallState&) { rig.feed(0, f.makeInt(1)); });
    EXPECT_TRUE(rig.writer->isRecording());
    rig.tick([&](dataflow::CallState&) { rig.feed(1, f.makeNoteOn(60, 100, 2, false)); });
    rig.tick([&](dataflow::CallState&) { rig.feed(0, f.makeString("again", 5)); }); // already recording
    // Take ticks 0, 1 and 2 are done. Had the string restarted the recording, the count would be
    // 1.
    EXPECT_EQ(rig.writer->getElapsedTicks(), 3);

    // Take tick 3 is the first to see the new tempo. The ten ticks that follow are 3 to 12, which
    // puts the note-off at 13.
    rig.signature.signature.bpm = 90.0;
    rig.ticks(10);
    rig.tick([&](dataflow::CallState&) { rig.feed(1, f.makeNoteOff(60, 0, 2, false)); }); // tick 13
    rig.tick([&](dataflow::CallState&) { rig.feed(1, f.makeCc(7, 99, 2)); });
    rig.tick([&](dataflow::CallState&) { rig.feed(1, f.makeClock()); }); // not recorded
    rig.tick([&](dataflow::CallState&) { rig.feed(0, f.makeBool(false)); });
    EXPECT_FALSE(rig.writer->isRecording());

    // The take is not in the pool when recording stops; it arrives while the message loop runs.
    ASSERT_TRUE(rig.loop.runUntil([&] { return rig.pool.getNumElements() == 1; }));
    EXPECT_EQ(rig.actions.steps.size(), 1u);
    const auto csv = rig.csvOfElement(0);
    ASSERT_TRUE(csv.isNotEmpty()) << "midicsv is installed by scripts/install-deps.sh";
    // The start tempo and one change, although the tempo holds over many ticks: it is written only
    // when it differs.
    EXPECT_EQ(countLines(csv, "Tempo"), 2) << csv;
    // Tempo is stored in microseconds per quarter note: 60,000,000 / 120 is 500000, and 60,000,000
    // / 90 is 666666 with the fraction cut off. The channel is counted from 0 in this listing, so
    // channel 2 appears as 1.
    EXPECT_TRUE(csv.contains(", 0, Tempo, 500000")) << csv;
    EXPECT_TRUE(csv.contains(", 3, Tempo, 666666")) << csv;
    EXPECT_TRUE(csv.contains(", 1, Note_on_c, 1, 60, 100")) << csv;
    EXPECT_TRUE(csv.contains(", 13, Note_off_c, 1, 60, 0")) << csv;
    EXPECT_TRUE(csv.contains(", 14, Control_c, 1, 7, 99")) << csv;
    EXPECT_TRUE(csv.contains("Title_t, \"track 1\"")) << csv;
}

TEST(WriteToMidiPoolOperator, TheSheetsRequestsActAtTheNextTickStartAndTracksRebuildTheInlets)
{
    WriterRig rig;
    auto& f = rig.engine.factory;
    rig.writer->initialiseRuntime();
    EXPECT_EQ(rig.writer->getInlets()->size(), 2);

    // Inlet 0 is "record" and each track has one inlet after it, so three tracks make four inlets
    // and inlet 3 belongs to track 3.
    rig.writer->getTracks().resize(3);
    EXPECT_EQ(rig.writer->getInlets()->size(), 4);
    EXPECT_EQ(rig.writer->getInlets()->getName(3), "track 3");

    rig.writer->requestRecording(operators::WriteToMidiPoolOperator::start);
    // The request is only noted here and is carried out when the next tick begins.
    EXPECT_FALSE(rig.writer->isRecording());
    // Recording starts before the values of this tick arrive, so the program change is already
    // part of the take.
    rig.tick([&](dataflow::CallState&) { rig.feed(3, f.makeProgram(5, 1)); });
    EXPECT_TRUE(rig.writer->isRecording());
    rig.writer->requestRecording(operators::WriteToMidiPoolOperator::start); // already recording: no new take
    rig.tick();
    // Two ticks since the first request; a second take would have begun again at 1.
    EXPECT_EQ(rig.writer->getElapsedTicks(), 2);
    rig.writer->requestRecording(operators::WriteToMidiPoolOperator::stop);
    rig.tick();
    EXPECT_FALSE(rig.writer->isRecording());

    ASSERT_TRUE(rig.loop.runUntil([&] { return rig.pool.getNumElements() == 1; }));
    const auto csv = rig.csvOfElement(0);
    EXPECT_TRUE(csv.contains("Program_c, 0, 5")) << csv;

    // A reset ends a running take, which still reaches the pool.
    rig.tick([&](dataflow::CallState&) { rig.feed(0, f.makeInt(1)); });
    rig.tick([&](dataflow::CallState&) { rig.feed(2, f.makeNoteOn(1, 2, 3, false)); });
    rig.writer->resetRunState();
    EXPECT_FALSE(rig.writer->isRecording());
    ASSERT_TRUE(rig.loop.runUntil([&] { return rig.pool.getNumElements() == 2; }));
}

//==============================================================================
namespace
{

/** A pool holding "loop": key 60 from 0 to 100, controller 7 = 99 at 50, key 127 from 200 to 3839. */
struct PlayerRig
{
    // Prepares everything up to but not including "play": the element is added and published, the
    // cable is installed, and only then are file and track chosen. Track numbers count from 0.
    PlayerRig()
    {
        juce::MidiMessageSequence track;
        // Takes the message by value, because the time has to be set on it before it is added.
        auto add = [&](juce::MidiMessage m, double time)
        {
            m.setTimeStamp(time);
            track.addEvent(m);
        };
        add(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
        add(juce::MidiMessage::controllerEvent(1, 7, 99), 50);
        add(juce::MidiMessage::noteOff(1, 60), 100);
        add(juce::MidiMessage::noteOn(2, 127, (juce::uint8)90), 200);
        add(juce::MidiMessage::noteOff(2, 127), 3839);
        track.updateMatchedPairs();
        auto file = std::make_shared<juce::MidiFile>();
        // At 960 ticks a quarter note, the last event at 3839 falls on the last tick of four
        // quarters. The loop is therefore 3,840 ticks long.
        file->setTicksPerQuarterNote(960);
        file->addTrack(track);
        element = std::make_shared<midi::PoolElement>(pool, "loop", juce::Colours::red, juce::Time(), file);
        pool.addElement(element);
        publish();

        wiring.connect(player, probe, 1);
        wiring.install();
        player.initialiseRuntime();
        auto state = tickState(0);
        player.receive(0, engine.factory.makeString("loop", 4), state);
        player.receive(2, engine.factory.makeInt(0), state);
    }

    ~PlayerRig()
    {
        player.cleanRunState();
        probe.cleanRunState();
    }

    // Does both halves of the handover: making a new snapshot and taking it into use. A change to
    // the pool stays invisible to the player until this is called.
    void publish()
    {
        snapshots.publish();
        snapshots.takeNewest();
    }

    /** One tick; "play" arrives in it first when asked. */
    void tick(std::int64_t tick, bool playing = true, const vm::Object* play = nullptr)
    {
        auto state = tickState(tick, playing);
        player.beginTick(playing, tick);
        // Arrives before the tick is run, so playback starts within the same tick.
        if (play != nullptr)
            player.receive(1, play, state);
        player.runTick(state);
        player.endTick(playing, tick);
    }

    // Runs from the first tick up to, but not including, the last.
    void run(std::int64_t from, std::int64_t to)
    {
        for (auto t = from; t < to; ++t)
            tick(t);
    }

    // Empties the probe after copying, so each check sees only what came since the one before.
    std::vector<std::string> taken()
    {
        auto values = probe.values();
        probe.received.clear();
        return values;
    }

    optest::Engine engine;
    midi::Pool pool;
    std::shared_ptr<midi::PoolElement> element;
    midi::PoolSnapshotQueue snapshots{pool};
    operators::MidiPlayer player{1, 1, kinds::midiPlayer, nullptr, engine.common, &snapshots};
    optest::Probe probe{engine, 2};
    optest::Wiring wiring;
};

using Values = std::vector<std::string>;

} // namespace

TEST(MidiPlayer, PlaysTheTrackInALoopFromTheTickPlayArrivedIn)
{
    PlayerRig rig;
    rig.run(0, 1000);
    EXPECT_TRUE(rig.taken().empty());

    // Loop position 0 is now tick 1000, so the events at 50, 100 and 200 fall on ticks 1050, 1100
    // and 1200.
    rig.tick(1000, true, rig.engine.factory.makeBool(true));
    EXPECT_EQ(rig.taken(), (Values{"noteon 60 100 1"}));
    rig.run(1001, 1201);
    EXPECT_EQ(rig.taken(), (Values{"controller 7 99 1", "noteoff 60 0 1", "noteon 127 90 2"}));
    // Ends with tick 4839, the loop's position 3839. Tick 4840 is 1000 + 3840 and starts the loop
    // again.
    rig.run(1201, 4840);
    EXPECT_EQ(rig.taken(), (Values{"noteoff 127 0 2"}));
    rig.tick(4840);
    EXPECT_EQ(rig.taken(), (Values{"noteon 60 100 1"}));

    // A falsy "play" ends what sounds.
    rig.tick(4841, true, rig.engine.factory.makeBool(false));
    EXPECT_EQ(rig.taken(), (Values{"noteoff 60 0 1"}));
    rig.run(4842, 5100);
    EXPECT_TRUE(rig.taken().empty());
}

TEST(MidiPlayer, ALateTickPlaysTheSkippedTicksAndAJumpEndsNotesAndChasesControllers)
{
    PlayerRig rig;
    rig.tick(1000, true, rig.engine.factory.makeBool(true));
    // Tick 1044 is the last one run, so the late tick below has to cover 1045 to 1055.
    rig.run(1001, 1045);
    EXPECT_EQ(rig.taken(), (Values{"noteon 60 100 1"}));

    // Ten ticks late: the controller at 1050 still comes.
    rig.tick(1055);
    EXPECT_EQ(rig.taken(), (Values{"controller 7 99 1"}));

    // 100 ticks ahead of where play was expected: a relocation.
    rig.tick(1156 + 100);
    // Tick 1256 is loop position 256. The sounding key is ended and the controller from position
    // 50 is sent again, but key 127, which began at 200, is not started in the middle.
    EXPECT_EQ(rig.taken(), (Values{"noteoff 60 0 1", "controller 7 99 1"}));
    rig.run(1257, 1300);
    EXPECT_TRUE(rig.taken().empty()) << "the note-off at 1100 lies behind the new position";
}

TEST(MidiPlayer, AJumpChasesEveryDataEntryOfALongParameterEditWithoutAllocating)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    // An RPN edited by 1,000 data entries, then a note: more than any room set aside ahead.
    juce::MidiMessageSequence track;
    auto add = [&](juce::MidiMessage m, double time)
    {
        m.setTimeStamp(time);
        track.addEvent(m);
    };
    add(juce::MidiMessage::controllerEvent(1, 0x65, 0), 0);
    add(juce::MidiMessage::controllerEvent(1, 0x64, 0), 0);
    for (int n = 0; n < 1000; ++n)
        add(juce::MidiMessage::controllerEvent(1, 0x06, n % 128), 1 + n);
    add(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 2000);
    add(juce::MidiMessage::noteOff(1, 60), 2100);
    auto file = std::make_shared<juce::MidiFile>();
    file->addTrack(track);

    // A receiver that only counts, so that what is measured is the player's own work.
    struct Counter final : Operator
    {
        explicit Counter(optest::Engine& engine) : Operator(3, 3, 1, nullptr, engine.common) {}
        bool doReceive(int, const vm::Object*, dataflow::CallState&) override
        {
            // Nothing is stored, since a receiver that collected text would allocate and spoil the
            // measurement.
            ++count;
            return true;
        }
        int count = 0;
    };

    PlayerRig rig;
    rig.pool.addElement(
        std::make_shared<midi::PoolElement>(rig.pool, "edits", juce::Colours::red, juce::Time(), file));
    // The element was added after the rig's own publish, so without this the player would not find
    // "edits".
    rig.publish();
    Counter counter(rig.engine);
    Connection toCounter(patch::CableId(1, 0, 3, 0, 1), &rig.player, &counter);
    rig.player.installConnections({{0, {&toCounter}}});
    auto state = tickState(0);
    rig.player.receive(0, rig.engine.factory.makeString("edits", 5), state);
    rig.tick(0, true, rig.engine.factory.makeBool(true));
    rig.run(1, 10);
    counter.count = 0;

    // The first jump of the player's life: nothing grown by an earlier one.
    HeapCounter heap;
    rig.tick(1500);
    EXPECT_EQ(heap.allocations(), 0);
    // Two parameter numbers and 1,000 data entries lie before position 1500. Those already played
    // in ticks 0 to 9 are sent again, and the note at 2000 is not reached.
    EXPECT_EQ(counter.count, 1002);

    Connection toProbe(patch::CableId(1, 0, 2, 0, 1), &rig.player, &rig.probe);
    // Replaces the counter by the probe, now that order and content matter and allocation no
    // longer does.
    rig.player.installConnections({{0, {&toProbe}}});
    rig.tick(3600);
    const auto chased = rig.taken();
    ASSERT_EQ(chased.size(), 1002u);
    EXPECT_EQ(chased.front(), "controller 101 0 1");
    // The last entry is number 999, and 999 % 128 is 103.
    EXPECT_EQ(chased.back(), "controller 6 103 1");
    rig.player.cleanRunState();
    counter.cleanRunState();
}

TEST(MidiPlayer, StoppingTheTransportOrDeletingTheElementEndsEveryNoteStarted)
{
    PlayerRig rig;
    rig.tick(1000, true, rig.engine.factory.makeBool(true));
    rig.run(1001, 1300);
    // Ticks 1000 to 1299 give the start and end of key 60, the controller and the start of key
    // 127, which still sounds when the transport stops.
    EXPECT_EQ(rig.taken().size(), 4u);

    rig.tick(1300, false);
    EXPECT_EQ(rig.taken(), (Values{"noteoff 127 0 2"}));
    for (int t = 1301; t < 1400; ++t)
        rig.tick(t, false);
    EXPECT_TRUE(rig.taken().empty());

    // Playing again relocates: the controller is chased and key 127 sounds at the loop's 200.
    rig.tick(5040 - 1, true);
    rig.tick(5040);
    // Tick 5039 is 4039 after the start, which is position 199 of the second pass. The controller
    // is chased there, and one tick later key 127 begins normally. No new "play" value was needed:
    // it outlasts the stopped transport.
    EXPECT_EQ(rig.taken(), (Values{"controller 7 99 1", "noteon 127 90 2"}));

    // The rig still holds the element, so what the player reacts to is its absence from the
    // snapshot, not its destruction.
    rig.pool.removeElement(rig.element.get());
    rig.publish();
    rig.tick(5041);
    EXPECT_EQ(rig.taken(), (Values{"noteoff 127 0 2"}));
    EXPECT_FALSE(rig.player.isPlayingSequence());
}

TEST(MidiPlayer, ShowsFileTrackNumberThenPlayWhileTheKeysStayThoseTheCablesUse)
{
    PlayerRig rig;
    const auto& inlets = *rig.player.getInlets();
    struct Shown
    {
        int key;
        const char* name;
        bool trigger;
    };
    // The second inlet shown has key 2 and the third has key 1. Values and cables address inlets
    // by key, so the shown order can differ without changing existing connections.
    const Shown expected[] = {{0, "file", false}, {2, "track number", false}, {1, "play", true}};
    ASSERT_EQ(inlets.size(), 3);
    for (int position = 0; position < 3; ++position)
    {
        SCOPED_TRACE(position);
        EXPECT_EQ(inlets.getKey(position), expected[position].key);
        EXPECT_EQ(inlets.getName(position), expected[position].name);
        EXPECT_EQ(inlets.isTrigger(position), expected[position].trigger);
    }
    ASSERT_EQ(rig.player.getOutlets()->size(), 1);
    EXPECT_EQ(rig.player.getOutlets()->getType(0), Pins::midi);
}

TEST(MidiPlayer, AnUnknownFileOrTrackPlaysNothing)
{
    PlayerRig rig;
    auto state = tickState(0);
    // The element has a single track, number 0, so track 3 does not exist.
    rig.player.receive(2, rig.engine.factory.makeInt(3), state);
    rig.tick(10, true, rig.engine.factory.makeBool(true));
    EXPECT_FALSE(rig.player.isPlayingSequence());

    rig.player.receive(2, rig.engine.factory.makeInt(0), state);
    // Names are compared with regard to case: "Loop" is not "loop". The value is still a string
    // and is merely not found, whereas the integer below is refused as a file name.
    rig.player.receive(0, rig.engine.factory.makeString("Loop", 4), state);
    rig.tick(11, true, rig.engine.factory.makeBool(true));
    EXPECT_FALSE(rig.player.isPlayingSequence());
    EXPECT_FALSE(rig.player.receive(0, rig.engine.factory.makeInt(1), state));
    EXPECT_TRUE(rig.taken().empty());
}

TEST(MidiPlayer, PlayingRelocatingAndEndingNotesAllocateNothingFromTheHeapAndTakeNoLock)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    // A receiver that only counts, so that what is measured is the player's own work.
    struct Counter final : Operator
    {
        explicit Counter(optest::Engine& engine) : Operator(3, 3, 1, nullptr, engine.common) {}
        bool doReceive(int, const vm::Object*, dataflow::CallState&) override
        {
            ++count;
            return true;
        }
        int count = 0;
    };

    PlayerRig rig;
    Counter counter(rig.engine);
    Connection cable(patch::CableId(1, 0, 3, 0, 1), &rig.player, &counter);
    rig.player.installConnections({{0, {&cable}}});
    rig.tick(1000, true, rig.engine.factory.makeBool(true));

    HeapCounter heap;
    // Passes the loop's start twice, at ticks 4840 and 8680. The jump to 20000 then causes a
    // relocation, and the stopped transport at the end has to end what sounds.
    rig.run(1001, 9000);
    rig.tick(20000);
    rig.run(20001, 21000);
    rig.tick(21000, false);
    EXPECT_EQ(heap.allocations(), 0);
    EXPECT_EQ(heap.locks(), 0);
    // Shows that the player really worked while being measured; a silent one would allocate
    // nothing either. By tick 8999 alone, two full passes of five events and four of a third make
    // 14.
    EXPECT_GT(counter.count, 8);
    rig.player.cleanRunState();
    counter.cleanRunState();
}
