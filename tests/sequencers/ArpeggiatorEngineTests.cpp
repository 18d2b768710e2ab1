/*
 * Checks the arpeggiator's timing, note order and note endings by counting ticks. A test sets
 * attributes on the operator, presses keys, runs the rig for an exact number of ticks and then
 * reads what the probes behind the outlets recorded, or asks the engine for its state. Pressing a
 * key plays nothing by itself: the first step falls on the next tick, so attributes have to be set
 * before the ticks they should affect. Each case builds its own rig, so nothing carries over, and
 * calls alwaysOn() so that trigger bits do not silence steps.
 */
#include "ArpRig.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

using seqtest::ArpRig;

namespace
{
// With this length the steps fall on ticks 0, 30, 60 and so on, so a run of 30 × n + 1 ticks
// contains n + 1 steps. The extra tick is the one on which the last step starts.
constexpr int shortest = 20; // "1/128": 30-tick steps

/** Four held keys whose indices are easy to read back: 60 + 2 × index. */
void holdFour(ArpRig& rig)
{
    // No tick passes between the presses, so all four keys are held before the first step chooses
    // a note.
    for (int key : {60, 62, 64, 66})
        rig.press(key);
}

// Turns keys back into the indices of holdFour(): 66 gives (66 - 60) / 2 = 3.
std::vector<int> indicesOf(const std::vector<int>& keys)
{
    std::vector<int> result;
    for (int key : keys)
        result.push_back((key - 60) / 2);
    return result;
}
} // namespace

TEST(ArpeggiatorEngine, DefaultsPlayAStepEvery480TicksWithNotesOf432)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.press(60);
    rig.run(1000);

    // The run covers ticks 0 to 999, so the step due at 1440 is not reached. The note-off at 432
    // is 90 % of the 480-tick step.
    EXPECT_EQ(rig.noteOnTicks(), (std::vector<std::int64_t>{0, 480, 960}));
    const auto notes = rig.notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_FALSE(notes[1].on);
    EXPECT_EQ(notes[1].tick, 432);
    EXPECT_EQ(notes[0].velocity, 100);
}

TEST(ArpeggiatorEngine, ModesOrderFourNotesWithSourceNext)
{
    // The pendulum modes play the note at each turning point once (2, 3, 2), the alternate modes
    // twice (2, 3, 3, 2). The orders run past a turn or a wrap to show this. The name only labels
    // a failure; the index selects the mode.
    const struct
    {
        const char* mode;
        int index;
        std::vector<int> order;
    } cases[] = {
        {"Up", 0, {0, 1, 2, 3, 0, 1}},
        {"Up Pendulum", 1, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {"Up Alternate", 2, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2}},
        {"Down", 3, {3, 2, 1, 0, 3, 2}},
        {"Down Pendulum", 4, {3, 2, 1, 0, 1, 2, 3, 2}},
        {"Down Alternate", 5, {3, 2, 1, 0, 0, 1, 2, 3, 3, 2}},
    };

    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.alwaysOn();
        rig.op->duration().setValue(shortest);
        rig.op->arpMode().setValue(c.index);
        holdFour(rig);
        // Just enough ticks for the listed notes: 6 notes need 30 × 6 - 29 = 151 ticks, with the
        // last step on tick 150.
        rig.run(30 * (std::int64_t)c.order.size() - 29);

        EXPECT_EQ(indicesOf(rig.playedKeys()), c.order) << c.mode;
    }
}

TEST(ArpeggiatorEngine, SourceNext2MakesTwoMovesAStep)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.op->sourceNoteMod().setValue(1); // "next" + 1 = "next 2"
    holdFour(rig);
    rig.run(30 * 3 + 1);

    // The two moves also apply to the first step, which therefore plays index 1 and not 0. From 3,
    // two moves wrap around the four notes to 1 again.
    EXPECT_EQ(indicesOf(rig.playedKeys()), (std::vector<int>{1, 3, 1, 3}));
}

TEST(ArpeggiatorEngine, PitchOrderSortsTheChordAndAsPlayedKeepsArrival)
{
    for (const int sort : {0, 1})
    {
        ArpRig rig;
        rig.alwaysOn();
        rig.op->duration().setValue(shortest);
        rig.op->sortMode().setValue(sort);
        rig.tick(); // the sort mode reaches the engine before the keys
        for (int key : {67, 60, 64})
            rig.press(key);
        // One tick has already passed, so this run covers ticks 1 to 61 and the steps fall on 1,
        // 31 and 61, one for each key.
        rig.run(61);

        EXPECT_EQ(rig.playedKeys(),
                  sort == 0 ? (std::vector<int>{60, 64, 67}) : (std::vector<int>{67, 60, 64}))
            << sort;
    }
}

TEST(ArpeggiatorEngine, ReleasingTheLastKeyEndsNotesAtOnceOrAfterTheirGate)
{
    for (const int release : {0, 1})
    {
        ArpRig rig;
        rig.alwaysOn();
        rig.op->release().setValue(release);
        rig.press(60);
        rig.run(100);
        rig.release(60);
        // Long enough for two more steps of 480 ticks, so finding only two events also shows that
        // no note follows the release.
        rig.run(1000);

        const auto notes = rig.notes();
        ASSERT_EQ(notes.size(), 2u) << release;
        EXPECT_FALSE(notes[1].on);
        // run(100) ended with tick 99, so the next tick after the release is 100. With the other
        // release setting the note lasts its full 432 ticks.
        EXPECT_EQ(notes[1].tick, release == 0 ? 100 : 432)
            << "the note-off goes out at the next tick, or at its gate";
        EXPECT_EQ(rig.op->getEngine().getCountdown(), -1) << "the clock has stopped";
    }
}

TEST(ArpeggiatorEngine, ProbabilityZeroStillMovesThePositionAndSendsTriggerFalse)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.op->probabilityRow().setValue(1, 0);
    holdFour(rig);
    rig.run(61);

    // The silent step 1 still uses up index 1, so step 2 plays index 2. The step outlet reports
    // all three steps, and only the trigger outlet tells the silent one apart.
    EXPECT_EQ(indicesOf(rig.playedKeys()), (std::vector<int>{0, 2}));
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::stepOutlet).values(),
              (std::vector<std::string>{"int 0", "int 1", "int 2"}));
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::triggerOutlet).values(),
              (std::vector<std::string>{"bool 1", "bool 0", "bool 1"}));
}

TEST(ArpeggiatorEngine, SwingOfAnEighthAtHalfDelaysTheOffbeats)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->swingAmount().setValue(0.5);
    rig.tick(); // the swing is taken while nothing is held
    // Sets the count back after the extra tick, so that the expected ticks start from 0.
    rig.now = 0;
    rig.press(60);
    rig.run(2000);

    // Every second step comes 120 ticks late, at 600 instead of 480, while the others stay on
    // multiples of 960. Steps are thus 600 and 360 ticks long in turn, and at 90 % their notes
    // last 540 and 324.
    EXPECT_EQ(rig.noteOnTicks(), (std::vector<std::int64_t>{0, 600, 960, 1560, 1920}));
    std::vector<std::int64_t> lengths;
    std::int64_t start = 0;
    // Pairs a note-off with the latest note-on, which works because notes do not overlap here. The
    // note from 1920 would end after the run, so there are four lengths for five notes.
    for (const auto& n : rig.notes())
        if (n.on)
            start = n.tick;
        else
            lengths.push_back(n.tick - start);
    EXPECT_EQ(lengths, (std::vector<std::int64_t>{540, 324, 540, 324}));
}

TEST(ArpeggiatorEngine, SpeedZeroMakesStepsOf3932160Ticks)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->speed().setValue(0.0);
    rig.press(60);
    rig.run(2);

    // 3932160 is 8192 × 480: a speed of zero gives a very long but finite step. The first tick
    // loads the countdown and the second takes one off it.
    EXPECT_EQ(rig.op->getEngine().getShownStepLength(), 3932160);
    EXPECT_EQ(rig.op->getEngine().getCountdown(), 3932160 - 1);
}

TEST(ArpeggiatorEngine, ARegionFromBegin12ToEnd3Wraps)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.op->begin().setValue(12);
    rig.op->end().setValue(3);
    rig.press(60);
    // 271 ticks hold ten steps: the eight of the wrapped region, then the first two again.
    rig.run(30 * 9 + 1);

    std::vector<std::string> expected;
    for (int step : {12, 13, 14, 15, 0, 1, 2, 3, 12, 13})
        expected.push_back("int " + std::to_string(step));
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::stepOutlet).values(), expected);
}

TEST(ArpeggiatorEngine, ABeginStepOfCountZeroStartsAtTheNextPlayableStep)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.op->begin().setValue(2);
    rig.op->end().setValue(5);
    rig.op->countRow().setValue(2, 0);
    rig.press(60);
    rig.run(30 * 3 + 1);

    // Step 2 is passed over at the start and again when the region wraps from 5, so both times
    // step 3 comes first.
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::stepOutlet).values(),
              (std::vector<std::string>{"int 3", "int 4", "int 5", "int 3"}));
}

TEST(ArpeggiatorEngine, AStoppedClockWaitsForTheNextRestart)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    // With all 16 counts at zero no step can be played, and the engine stops instead of searching
    // on.
    for (int step = 0; step < 16; ++step)
        rig.op->countRow().setValue(step, 0);
    rig.press(60);
    rig.run(10);
    EXPECT_EQ(rig.op->getEngine().getState(), arp::Engine::stopped);

    // Step 0 is playable again, but neither that nor another key restarts the clock while 60 is
    // still held. It takes a press after all keys have been released.
    rig.op->countRow().setValue(0, 1);
    rig.press(62);
    rig.run(100);
    EXPECT_TRUE(rig.playedKeys().empty()) << "no restart while a key is held";

    rig.release(60);
    rig.release(62);
    rig.run(1);
    rig.press(64);
    rig.run(1);
    EXPECT_EQ(rig.playedKeys(), (std::vector<int>{64}));
}

TEST(ArpeggiatorEngine, WithEverySlotSoundingTheOldestNoteEndsBeforeTheNextNoteOn)
{
    ArpRig rig;
    rig.alwaysOn();
    // With steps of 8 bars, the 128 notes on consecutive ticks can only come from the presses,
    // each of which starts a step of its own.
    rig.op->retrigger().setValue(true);
    rig.op->duration().setValue(0); // "8 bars": nothing ends on its own here
    rig.op->gateRow().setValue(0, 100);

    for (int key = 0; key < 128; ++key)
    {
        rig.press(key);
        rig.tick();
    }
    EXPECT_EQ(rig.op->getEngine().getNumSounding(), 128);
    EXPECT_EQ(rig.notes().size(), 128u);

    rig.press(3);
    rig.tick();

    const auto notes = rig.notes();
    // 128 note-ons, then one note-off that frees a slot, then the new note-on. The order matters:
    // the number of sounding notes stays at 128.
    ASSERT_EQ(notes.size(), 130u);
    EXPECT_FALSE(notes[128].on);
    EXPECT_EQ(notes[128].key, notes[0].key) << "the oldest sounding note";
    EXPECT_TRUE(notes[129].on);
    EXPECT_EQ(rig.op->getEngine().getNumSounding(), 128);
}

TEST(ArpeggiatorEngine, APositionLeftBeyondTheHeldNotesIsBroughtBackBeforeItIsRead)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.op->arpMode().setValue(3); // "Down"
    for (int key : {60, 62, 64})
        rig.press(key);
    rig.run(1);
    ASSERT_EQ(rig.playedKeys(), (std::vector<int>{64}));

    // The note at the position is released while travelling down: the position stays past the end.
    rig.release(64);
    // Only indices 0 and 1 are still held, so position 2 points past the end. As "same" makes no
    // move that could correct it, the step must bring the position back to 1 itself, which is key
    // 62.
    EXPECT_EQ(rig.op->getEngine().getPosition(), 2);
    rig.op->sourceNoteMod().setValue(-1); // "same"
    rig.run(30);

    EXPECT_EQ(rig.playedKeys(), (std::vector<int>{64, 62}));
}

TEST(ArpeggiatorEngine, ReleasingThePlayedNoteContinuesWithItsNeighbour)
{
    for (const int mode : {0, 3})
    {
        ArpRig rig;
        rig.alwaysOn();
        rig.op->duration().setValue(shortest);
        rig.op->arpMode().setValue(mode);
        for (int key : {60, 62, 64, 66})
            rig.press(key);
        rig.run(31);
        // The second note: 62 going up, 64 going down. Once it is released, the next step plays 64
        // or 62, so no neighbour is skipped or repeated.
        const int played = rig.playedKeys().back();
        rig.release(played);
        rig.run(30);

        EXPECT_EQ(rig.playedKeys().back(), mode == 0 ? played + 2 : played - 2) << mode;
    }
}

TEST(ArpeggiatorEngine, PlayingSixteenHeldNotesAllocatesAndLocksNothing)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(16); // "1/32"
    rig.op->arpMode().setValue(1);
    for (int key = 40; key < 56; ++key)
        rig.press(key);
    rig.run(10);
    // The probes record into strings: this run goes without them.
    rig.op->installConnections({});

    HeapCounter heap;
    // One CallState serves all the ticks, so the loop contains nothing but onTick(). The rig's own
    // tick count stands still meanwhile.
    auto state = rig.state();
    for (int i = 0; i < 2400; ++i)
        rig.op->onTick(state);
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(heap.allocations(), 0);
        EXPECT_EQ(heap.locks(), 0);
    }
    EXPECT_EQ(rig.op->getEngine().getNumHeld(), 16);
}

TEST(ArpeggiatorEngine, FractionalStepLengthsCarryTheirRemainder)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(14); // "1/16": 240 ticks, at 70 % 342.857 ticks
    rig.op->speed().setValue(70.0);
    rig.press(60);
    rig.run(2401);

    const auto ticks = rig.noteOnTicks();
    ASSERT_GE(ticks.size(), 8u);
    std::vector<std::int64_t> lengths;
    for (size_t i = 1; i < 8; ++i)
        lengths.push_back(ticks[i] - ticks[i - 1]);
    // The fraction left over from a step is added to the next: step 2 is due at 685.71 and starts
    // at 685, 343 ticks after 342. Seven steps of 342.857 make exactly 2400, so rounding does not
    // build up.
    EXPECT_EQ(lengths, (std::vector<std::int64_t>{342, 343, 343, 343, 343, 343, 343}));
    EXPECT_EQ(ticks[7], 2400);
}

TEST(ArpeggiatorEngine, ACountOfThreePlaysTheStepThreeTimesWithTheNextNotes)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.op->countRow().setValue(0, 3);
    holdFour(rig);
    rig.run(30 * 4 + 1);

    EXPECT_EQ(rig.probe(ArpeggiatorOperator::stepOutlet).values(),
              (std::vector<std::string>{"int 0", "int 0", "int 0", "int 1", "int 2"}));
    // Each repeat lasts a full step of 30 ticks and takes the next held note, so step 1 goes on
    // with index 3.
    EXPECT_EQ(indicesOf(rig.playedKeys()), (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST(ArpeggiatorEngine, APlayStepJumpsAtTheNextBoundaryAndANegativeOneClearsIt)
{
    for (const bool cleared : {false, true})
    {
        ArpRig rig;
        rig.alwaysOn();
        rig.op->duration().setValue(shortest);
        rig.press(60);
        rig.run(1);
        rig.receive(12, rig.engine.factory.makeInt(9));
        if (cleared)
            rig.receive(12, rig.engine.factory.makeInt(-1));
        // Covers ticks 1 to 30, so exactly one boundary is crossed. The jump waits for it, and -1
        // sent before then restores the normal next step.
        rig.run(30);

        EXPECT_EQ(rig.probe(ArpeggiatorOperator::stepOutlet).values().back(), cleared ? "int 1" : "int 9");
    }
}

TEST(ArpeggiatorEngine, ChangingTheSortModeWhileKeysAreHeldSilencesTheArpeggio)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.press(60);
    rig.press(64);
    rig.run(31);
    ASSERT_EQ(rig.playedKeys().size(), 2u);

    rig.op->sortMode().setValue(1);
    rig.run(200);
    EXPECT_EQ(rig.playedKeys().size(), 2u);
    // The change of sort mode drops the held notes, although neither key was released.
    EXPECT_EQ(rig.op->getEngine().getNumHeld(), 0);

    rig.press(67);
    rig.run(1);
    EXPECT_EQ(rig.playedKeys().back(), 67) << "new notes start it again";
}

TEST(ArpeggiatorEngine, AnAuxLaneSendsItsValueEvenWhenTheProbabilityRollFails)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->probabilityRow().setValue(0, 0);
    rig.op->auxTriggerMod(1).setValue(1);
    rig.op->auxRow(1).setValue(0, 42.4);
    rig.press(60);
    rig.run(1);

    EXPECT_TRUE(rig.playedKeys().empty());
    // Index 1 of the aux attributes belongs to outlet 2, since the lanes count from 0 and their
    // outlets from 1. The 42.4 arrives at the probe as 42.
    EXPECT_EQ(rig.probe(2).values(), (std::vector<std::string>{"float 42"}));
    EXPECT_TRUE(rig.probe(1).values().empty()) << "lane 1's trigger is off";
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::triggerOutlet).values(), (std::vector<std::string>{"bool 0"}));
}

TEST(ArpeggiatorEngine, AGateOfZeroStillPlaysAOneTickNote)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(14);
    rig.op->gateRow().setValue(0, 0);
    rig.press(60);
    rig.run(10);

    const auto notes = rig.notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].tick - notes[0].tick, 1);
}

TEST(ArpeggiatorEngine, ReleasingAKeyThatIsNotTheLastLeavesItsSoundingNoteAlone)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.press(60);
    rig.press(64);
    rig.run(100);
    rig.release(60);
    // Runs past the gate at 432, so that the note-off is recorded. Releasing 60 does not cut its
    // note, because 64 is still held.
    rig.run(400);

    const auto notes = rig.notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].key, 60);
    EXPECT_FALSE(notes[1].on);
    EXPECT_EQ(notes[1].tick, 432) << "the note keeps its gate length";
}

TEST(ArpeggiatorEngine, SwitchingFromADescendingPendulumToAlternatePlaysTheLowestNoteTwice)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(shortest);
    rig.op->arpMode().setValue(1); // "Up Pendulum"
    for (int key : {60, 62, 64})
        rig.press(key);
    rig.run(30 * 3 + 1); // 0 1 2 1: descending
    ASSERT_EQ(rig.op->getEngine().getDirection(), 1);

    rig.op->arpMode().setValue(2); // "Up Alternate"
    rig.run(30 * 3);

    // The descent under way survives the change of mode, so index 0 comes next. There the
    // alternate mode repeats the lowest note, where the pendulum would have gone straight to 1.
    EXPECT_EQ(indicesOf(rig.playedKeys()), (std::vector<int>{0, 1, 2, 1, 0, 0, 1}));
}
