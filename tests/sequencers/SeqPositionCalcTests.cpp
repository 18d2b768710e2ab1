/*
 * Drives SeqPositionCalc tick by tick over a mono container and records which pattern becomes
 * current and which steps sound, each with its tick. PositionRig creates the patterns, hands the
 * calculator a snapshot and sets the conduct; a test then requests patterns, sends triggers or
 * moves the clock. The expected ticks follow from 960 ticks to a quarter and 3840 to a bar.
 * Between them the tests cover the play, modulate, auto and timeline conducts.
 */
#include "sequencers/SeqPositionCalc.h"

#include "support/SequencerRanges.h"
#include "patterns/PatternKinds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Used for both recorded lists: index is a pattern index in changes, with -1 for none, and a step
// number in steps.
struct Change
{
    std::int64_t tick;
    int index;
    bool operator==(const Change& other) const { return tick == other.tick && index == other.index; }
};

// Lets GoogleTest print readable values when two lists differ.
std::ostream& operator<<(std::ostream& out, const Change& c)
{
    return out << "{" << c.tick << ", " << c.index << "}";
}

struct Recorder : SeqStepCalculator::Listener
{
    void stepTriggered(std::int64_t tick, const StepEvent& event, dataflow::CallState*) override
    {
        steps.push_back({tick, event.step});
    }
    void patternChanged(std::int64_t tick, int index, dataflow::CallState*) override
    {
        changes.push_back({tick, index});
    }

    std::vector<Change> changes;
    std::vector<Change> steps; // (tick, step)
};

/** A mono sequencer's patterns, snapshotted for the position calculator as the operator does. */
struct PositionRig
{
    // The patterns must exist before the snapshot is taken. They are added in the given order,
    // which need not be ascending.
    explicit PositionRig(int conduct, std::initializer_list<int> indices = {0, 1})
    {
        for (auto index : indices)
            patterns->addPattern(index);
        snapshot();
        calc.setConduct(conduct);
    }

    // Needed again after clips are added or a pattern is removed; settings such as quantize take
    // effect without it. The calculator gets a plain pointer, so the earlier snapshots are kept
    // alive in the vector.
    void snapshot()
    {
        snapshots.push_back(patterns->makeRtSnapshot());
        calc.setPatternMap(snapshots.back().get());
    }

    void run(std::int64_t from, std::int64_t to, bool playing = true)
    {
        for (auto t = from; t < to; ++t)
        {
            // Transport state and tick must be set first, since tick() itself is given neither.
            // The end of the range is exclusive.
            calc.setPlaying(playing);
            calc.setTick(t);
            calc.tick(nullptr);
        }
    }

    // The order of these members matters: patterns is built from ranges, and calc from patterns,
    // recorder and random. Destruction runs the other way, so calc goes before everything it
    // points to.
    testsupport::SequencerRanges ranges;
    std::unique_ptr<Patterns> patterns = ranges.makeContainer(Pattern::monoKind);
    std::vector<std::unique_ptr<RtPatterns>> snapshots;
    Recorder recorder;
    std::mt19937 random{7};
    SeqPositionCalc calc{patterns->getDisposer(), &recorder, random};
};

} // namespace

TEST(SeqPositionCalc, PlaySwitchesAtTheQuantizePointOfTheRequestedPattern)
{
    PositionRig rig(PatternSetter::playConduct);
    rig.patterns->find(0)->quantize()->setValue(21); // the first starts at once
    // A request is made at a known time, so the clock is set before it.
    rig.calc.setTick(0);
    rig.calc.requestPattern(0);
    rig.run(0, 100);
    EXPECT_EQ(rig.recorder.changes, (std::vector<Change>{{0, 0}}));

    // Pattern 1 waits for its own "1 bar", not the playing pattern's "Off";
    // a second request before then replaces the first.
    rig.calc.requestPattern(1);
    rig.run(100, 2000);
    EXPECT_EQ(rig.calc.pendingPatternIndex(), 1);
    EXPECT_EQ(rig.calc.currentPatternIndex(), 0);
    rig.calc.requestPattern(1);
    rig.run(2000, 4000);
    // The next bar after tick 100 is 3840. The repeated request neither moves the switch nor
    // reports it twice.
    EXPECT_EQ(rig.recorder.changes, (std::vector<Change>{{0, 0}, {3840, 1}}));
}

TEST(SeqPositionCalc, PlayHoldsATriggerWhileASwitchWaits)
{
    PositionRig rig(PatternSetter::playConduct);
    rig.calc.setTick(0);
    rig.calc.requestPattern(0);
    rig.run(0, 10); // pattern 0 current at 0, "Restart": waits for a trigger
    rig.calc.requestPattern(1);
    // The trigger arrives at tick 10 while pattern 0 is current. It must not be spent there,
    // otherwise a step of the old pattern would be recorded first.
    rig.calc.trigger(true, nullptr);
    rig.run(10, 3841);

    ASSERT_FALSE(rig.recorder.steps.empty());
    EXPECT_EQ(rig.recorder.steps.front(), (Change{3840, 0})) << "the first step sounds after the switch";
    EXPECT_EQ(rig.calc.currentPatternIndex(), 1);
}

TEST(SeqPositionCalc, ModulateSwitchesAtTheNextUpdateWhateverTheQuantize)
{
    PositionRig rig(PatternSetter::modulateConduct);
    rig.calc.setTick(0);
    rig.calc.requestPattern(0);
    rig.run(0, 101);
    rig.calc.requestPattern(1);
    rig.calc.setTick(101);
    // The update alone performs the switch, without a call of tick(). Tick 101 lies on no bar, so
    // the quantize cannot have been applied.
    rig.calc.updatePatterns(nullptr);
    EXPECT_EQ(rig.calc.currentPatternIndex(), 1);
    EXPECT_EQ(rig.recorder.changes, (std::vector<Change>{{0, 0}, {101, 1}}));
}

TEST(SeqPositionCalc, AutoStartsTheLowestPatternAtItsFirstQuantizePointOnceTheTransportRuns)
{
    // 5 is added first, yet 2 has to start: the lowest index counts, not the order of adding.
    PositionRig rig(PatternSetter::autoConduct, {5, 2});
    rig.run(0, 500, false);
    EXPECT_TRUE(rig.recorder.changes.empty()) << "nothing while the transport stands";

    rig.run(500, 4000);
    // The transport starts at 500, between two bars, so the pattern waits for the bar at 3840.
    EXPECT_EQ(rig.recorder.changes, (std::vector<Change>{{3840, 2}}));
    ASSERT_FALSE(rig.recorder.steps.empty());
    EXPECT_EQ(rig.recorder.steps.front(), (Change{3840, 0})) << "free running: no trigger needed";

    rig.run(4000, 4100, false);
    EXPECT_EQ(rig.calc.currentPatternIndex(), 2) << "stopping the transport keeps the pattern";
}

TEST(SeqPositionCalc, TimelineFollowsTheClipsUnderThePlayPosition)
{
    PositionRig rig(PatternSetter::timelineConduct, {3});
    auto& arrangement = rig.patterns->getArrangement();
    // A clip is given as pattern index, start and length. The two lie end to end, 1000 to 2000 and
    // 2000 to 3000, so tick 3000 is the first one after them.
    arrangement.addClip({3, 1000, 1000});
    arrangement.addClip({3, 2000, 1000});
    rig.snapshot();

    rig.run(0, 1000);
    EXPECT_TRUE(rig.recorder.changes.empty());

    rig.run(1000, 1001);
    EXPECT_EQ(rig.calc.currentPatternIndex(), 3);
    EXPECT_EQ(rig.calc.getSetter().getCurrentStart(), 1000);
    EXPECT_EQ(rig.recorder.steps.back(), (Change{1000, 0}));

    // The second clip starts a new pass from its first step, but the pattern
    // is the same, so no change of pattern is reported.
    rig.run(1001, 2001);
    EXPECT_EQ(rig.calc.getSetter().getCurrentStart(), 2000);
    EXPECT_EQ(rig.recorder.steps.back(), (Change{2000, 0}));
    EXPECT_EQ(rig.recorder.changes, (std::vector<Change>{{1000, 3}}));

    // Into the gap after the clips: stopped.
    rig.run(3000, 3001);
    EXPECT_EQ(rig.calc.currentPatternIndex(), -1);

    // Jumping into the middle of a clip: pattern 3 from the clip's start, at the step of the position.
    rig.run(1480, 1481);
    EXPECT_EQ(rig.calc.getSetter().getCurrentStart(), 1000);
    // 1480 - 1000 = 480 ticks into the clip, the length of one step, so step 1 begins exactly
    // here.
    EXPECT_EQ(rig.recorder.steps.back(), (Change{1480, 1}));

    rig.run(1481, 1482, false);
    EXPECT_EQ(rig.calc.currentPatternIndex(), -1) << "a standing transport clears the timeline's pattern";
}

TEST(SeqPositionCalc, AStopRequestActsAtOnceWhileStoppedAndAtTheQuantizePointWhilePlaying)
{
    {
        PositionRig rig(PatternSetter::playConduct);
        rig.calc.setTick(0);
        rig.calc.requestPattern(0);
        rig.run(0, 10);
        rig.run(10, 20, false);
        EXPECT_EQ(rig.calc.currentPatternIndex(), 0);
        // -1 requests that no pattern plays. With the transport standing there is no grid to wait
        // for, and the next tick carries it out.
        rig.calc.requestPattern(-1);
        rig.run(20, 21, false);
        EXPECT_EQ(rig.calc.currentPatternIndex(), -1);
    }
    {
        PositionRig rig(PatternSetter::playConduct);
        rig.calc.setTick(0);
        rig.calc.requestPattern(0);
        rig.run(0, 10);
        rig.calc.requestPattern(-1);
        // Ends with tick 3839, the last one before the bar, to show that the pattern is still
        // current until then.
        rig.run(10, 3840);
        EXPECT_EQ(rig.calc.currentPatternIndex(), 0);
        rig.run(3840, 3841);
        EXPECT_EQ(rig.calc.currentPatternIndex(), -1);
        EXPECT_EQ(rig.recorder.changes.back(), (Change{3840, -1}));
    }
}

TEST(SeqPositionCalc, RemovingThePlayingPatternReportsNoPatternOnTheNextTick)
{
    PositionRig rig(PatternSetter::autoConduct, {0});
    rig.patterns->find(0)->quantize()->setValue(21);
    rig.run(0, 10);
    ASSERT_EQ(rig.calc.currentPatternIndex(), 0);

    rig.patterns->removePattern(0);
    // Already null before the new snapshot is handed over, so a removed pattern is not reached in
    // between.
    EXPECT_EQ(rig.calc.currentPattern(), nullptr);
    rig.snapshot();
    rig.run(10, 11);
    EXPECT_EQ(rig.recorder.changes.back(), (Change{10, -1}));
}

TEST(SeqPositionCalc, ModulationOffsetsShapeThePlayingPattern)
{
    PositionRig rig(PatternSetter::autoConduct, {0});
    auto* pattern = rig.patterns->find(0);
    pattern->quantize()->setValue(21);
    // Eight steps bring the end down to 7, the base for the end offset below.
    pattern->steps()->setValue(8);
    rig.calc.setBeginMod(2);
    rig.calc.setEndMod(-4);   // 7 - 4 = 3
    rig.calc.setDurationMod(2); // "1/8" + 2 = "1/16"
    rig.run(0, 960);

    std::vector<int> steps;
    std::vector<std::int64_t> ticks;
    for (const auto& s : rig.recorder.steps)
    {
        steps.push_back(s.index);
        ticks.push_back(s.tick);
    }
    // The loop is reduced to steps 2 and 3, and 960 ticks hold four steps of 240.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 2, 3}));
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{0, 240, 480, 720}));
}

TEST(SeqPositionCalc, AWaitingTriggerMeetsTheQuantizeOfTheTickItStartsOn)
{
    PositionRig rig(PatternSetter::playConduct, {0});
    auto* pattern = rig.patterns->find(0);
    pattern->quantize()->setValue(21);
    rig.calc.setTick(0);
    rig.calc.requestPattern(0);
    rig.run(0, 10); // current at once, "Restart": waits for a trigger

    pattern->quantize()->setValue(7); // "1 bar"
    // The trigger comes at tick 10, just after a bar line, so under this setting it would wait
    // until 3840.
    rig.calc.trigger(true, nullptr);
    rig.run(10, 500);
    EXPECT_TRUE(rig.recorder.steps.empty());

    // Changed while the trigger waits: the next "1/4" starts it, not the bar.
    pattern->quantize()->setValue(10);
    rig.run(500, 1000);
    ASSERT_FALSE(rig.recorder.steps.empty());
    // 960 is the first quarter after the change at 500. The waiting trigger thus keeps no start
    // time of its own; the grid is read anew while it waits.
    EXPECT_EQ(rig.recorder.steps.front(), (Change{960, 0}));
}
