/*
 * Tests SeqStepCalculator on its own, with plain arrays in place of a pattern. CalcRig passes its
 * TestParams to process() once for every tick, and the listener keeps each step with the tick it
 * sounded on, so most tests compare lists of steps or ticks. Parameters may be changed between two
 * runs, and a run that starts elsewhere than the last one ended acts as a jump of the transport.
 * The tests cover step lengths, play orders, triggers, swing, jumps, pattern changes and heap use.
 */
#include "sequencers/SeqStepCalculator.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

/** A pattern of plain arrays: every step sounds once, at full speed, unscaled. */
struct TestParams : SeqStepCalculator::Parameters
{
    TestParams()
    {
        // Speeds are percentages, so 100 leaves the length alone; the other rows are neutral at 1.
        speeds.fill(100);
        counts.fill(1);
        multiplies.fill(1);
        divides.fill(1);
        control = SeqStepCalculator::freeRunning;
        // 21 sets no grid, so a start takes effect on the tick it is asked for. With the values
        // below, one pass is 4 x 240 = 960 ticks, on which many expected ticks rest.
        quantize = 21;
        steps = 4;
        begin = 0;
        end = 3;
        duration = 14; // "1/16", 240 ticks
    }

    // The row methods hand out pointers into the arrays of this object, so a test can change a row
    // between two runs and the calculator reads the new values.
    const std::uint8_t* speedRow() override { return speeds.data(); }
    const std::uint8_t* countRow() override { return counts.data(); }
    const std::uint8_t* multiplyRow() override { return multiplies.data(); }
    const std::uint8_t* divideRow() override { return divides.data(); }

    std::array<std::uint8_t, 1024> speeds{}, counts{}, multiplies{}, divides{};
};

struct Heard
{
    std::int64_t tick;
    StepEvent event;
};

struct RecordingListener : SeqStepCalculator::Listener
{
    void stepTriggered(std::int64_t tick, const StepEvent& event, dataflow::CallState*) override
    {
        heard.push_back({tick, event});
    }
    void patternChanged(std::int64_t, int patternIndex, dataflow::CallState*) override
    {
        changes.push_back(patternIndex);
    }

    std::vector<int> steps() const
    {
        std::vector<int> result;
        for (const auto& h : heard)
            result.push_back(h.event.step);
        return result;
    }

    std::vector<std::int64_t> ticks() const
    {
        std::vector<std::int64_t> result;
        for (const auto& h : heard)
            result.push_back(h.tick);
        return result;
    }

    std::vector<Heard> heard;
    std::vector<int> changes;
};

struct CalcRig
{
    // Nothing plays while no pattern is set, so each rig starts with pattern 0. The listener has
    // therefore already noted one change when a test begins.
    CalcRig() { calculator.setPattern(0, 0, 0, std::nullopt, nullptr); }

    /** Calls the calculator on every tick of [from, to). */
    void run(std::int64_t from, std::int64_t to)
    {
        for (auto t = from; t < to; ++t)
            calculator.process(t, params, nullptr);
    }

    /** Runs until the listener heard `count` steps (or a long time passed). */
    std::vector<int> firstSteps(std::size_t count)
    {
        // The limit on t ends the loop if too few steps come; the returned list is then too short
        // and the comparison fails instead of the test hanging.
        for (std::int64_t t = 0; t < 200000 && listener.heard.size() < count; ++t)
            calculator.process(t, params, nullptr);
        return listener.steps();
    }

    TestParams params;
    RecordingListener listener;
    std::mt19937 random{1};
    // Declared last because it takes the listener's address and the random source, which must
    // exist before it and outlive it.
    SeqStepCalculator calculator{&listener, random};
};

} // namespace

TEST(SeqStepCalculator, FractionalStepLengthsCarrySoThatSevenSixteenthsAtSeventyPercentTake2400Ticks)
{
    CalcRig rig;
    rig.params.speed = 70.0; // 342.857 ticks a step
    rig.params.steps = 16;
    rig.params.end = 15;
    rig.run(0, 4801);

    const auto ticks = rig.listener.ticks();
    // Fourteen differences need fifteen onsets; without this stop the loop below would read past
    // the end.
    ASSERT_GE(ticks.size(), 15u);
    std::vector<std::int64_t> lengths;
    for (std::size_t i = 1; i < 15; ++i)
        lengths.push_back(ticks[i] - ticks[i - 1]);

    // Onsets are the exact multiples of 342.857 rounded down: 342, 685, 1028 and so on. The
    // fraction is carried, so 342 + 6 x 343 gives exactly 2400 and no drift builds up.
    const std::vector<std::int64_t> expected = {342, 343, 343, 343, 343, 343, 343,
                                                342, 343, 343, 343, 343, 343, 343};
    EXPECT_EQ(lengths, expected);
    EXPECT_EQ(ticks[7], 2400);
    EXPECT_EQ(ticks[14], 4800);
}

TEST(SeqStepCalculator, StepLengthsFollowTheTableTheSettingsAndTheStepsOwnRows)
{
    struct Case
    {
        const char* what;
        int duration, multiply, divide;
        double speed;
        std::uint8_t speedRow, multiplyRow, divideRow;
        double expected;
    };
    // The length is the table value times both multipliers, divided by both divisors and both
    // speeds. With rows of speed 50, multiply 2 and divide 3 this is 240 x 2 / 3 / 0.5 = 320. A
    // speed of 0 gives a very long but finite step, and a result below one tick is raised to 1.
    const Case cases[] = {
        {"1/16", 14, 1, 1, 100.0, 100, 1, 1, 240.0},
        {"1/8t needs no carry", 13, 1, 1, 100.0, 100, 1, 1, 320.0},
        {"1/4 at 300 %", 10, 1, 1, 300.0, 100, 1, 1, 320.0},
        {"multiply and divide", 14, 3, 2, 100.0, 100, 1, 1, 360.0},
        {"rows scale on top", 14, 1, 1, 100.0, 50, 2, 3, 320.0},
        {"zero rows count as one", 14, 1, 1, 100.0, 100, 0, 0, 240.0},
        {"a speed row of 0 holds the step", 14, 1, 1, 100.0, 0, 1, 1, 3932160.0},
        {"a pattern speed of 0 holds it too", 14, 1, 1, 0.0, 100, 1, 1, 3932160.0},
        {"never below one tick", 20, 1, 16, 100.0, 200, 1, 255, 1.0},
        {"duration clamped into the table", 40, 1, 1, 100.0, 100, 1, 1, 30.0},
    };

    for (const auto& c : cases)
    {
        TestParams p;
        p.duration = c.duration;
        p.multiply = c.multiply;
        p.divide = c.divide;
        p.speed = c.speed;
        p.speeds[0] = c.speedRow;
        p.multiplies[0] = c.multiplyRow;
        p.divides[0] = c.divideRow;
        EXPECT_DOUBLE_EQ(SeqStepCalculator::stepTicks(p, 0), c.expected) << c.what;
    }
}

TEST(SeqStepCalculator, DirectionsLoopPointsAndCountsGiveTheirPlayOrders)
{
    using C = SeqStepCalculator;
    struct Case
    {
        const char* what;
        int direction, steps, begin, end;
        // countStep is the one step whose count is replaced by countValue; -1 leaves every step at
        // one.
        int countStep, countValue;
        std::vector<int> expected;
    };
    // Alternate plays the turning step twice, 3 3, and Pendulum once. When begin lies after end,
    // as with 14 and 1, the loop runs through the last step and on from 0. A step with count 0 is
    // passed over, so a Pendulum whose step 3 is silent turns at 2.
    const Case cases[] = {
        {"Forward", C::forwardDirection, 4, 0, 3, -1, 0, {0, 1, 2, 3, 0, 1}},
        {"Reverse", C::reverseDirection, 4, 0, 3, -1, 0, {3, 2, 1, 0, 3, 2}},
        {"Alternate", C::alternate, 4, 0, 3, -1, 0, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
        {"Pendulum", C::pendulum, 4, 0, 3, -1, 0, {0, 1, 2, 3, 2, 1, 0, 1}},
        {"Reverse Pendulum", C::reversePendulum, 4, 0, 3, -1, 0, {3, 2, 1, 0, 1, 2, 3, 2}},
        {"Reverse Alternate", C::reverseAlternate, 4, 0, 3, -1, 0, {3, 2, 1, 0, 0, 1, 2, 3, 3}},
        {"Stationary", C::stationary, 4, 0, 3, -1, 0, {0, 0, 0}},
        {"Pendulum over two steps", C::pendulum, 2, 0, 1, -1, 0, {0, 1, 0, 1}},
        {"a loop wrapping past the last step", C::forwardDirection, 16, 14, 1, -1, 0, {14, 15, 0, 1, 14}},
        {"a count of 3 repeats the step", C::forwardDirection, 4, 0, 3, 2, 3, {0, 1, 2, 2, 2, 3, 0}},
        {"a count of 0 skips the step", C::forwardDirection, 4, 0, 3, 1, 0, {0, 2, 3, 0}},
        {"Pendulum skips an unplayable end", C::pendulum, 4, 0, 3, 3, 0, {0, 1, 2, 1, 0, 1}},
    };

    for (const auto& c : cases)
    {
        CalcRig rig;
        rig.params.direction = c.direction;
        rig.params.steps = c.steps;
        rig.params.begin = c.begin;
        rig.params.end = c.end;
        if (c.countStep >= 0)
            rig.params.counts[(std::size_t)c.countStep] = (std::uint8_t)c.countValue;

        EXPECT_EQ(rig.firstSteps(c.expected.size()), c.expected) << c.what;
    }
}

TEST(SeqStepCalculator, ForwardAndBackwardTravelIsReported)
{
    CalcRig rig;
    rig.params.direction = SeqStepCalculator::alternate;
    rig.firstSteps(8);

    std::vector<bool> forward;
    for (const auto& h : rig.listener.heard)
        forward.push_back(h.event.forward);
    // The second 3 of 0 1 2 3 3 2 1 0 already belongs to the way back, so the flag changes between
    // the two.
    EXPECT_EQ(forward, (std::vector<bool>{true, true, true, true, false, false, false, false}));
}

TEST(SeqStepCalculator, OneShotPlaysOnePassAfterATriggerAndStops)
{
    using C = SeqStepCalculator;
    struct Case
    {
        const char* what;
        int direction;
        std::vector<int> expected;
    };
    // The pass of Pendulum ends on 1, since a further 0 would already open the next pass.
    const Case cases[] = {
        {"Forward", C::forwardDirection, {0, 1, 2, 3}},
        {"Alternate", C::alternate, {0, 1, 2, 3, 3, 2, 1, 0}},
        {"Pendulum", C::pendulum, {0, 1, 2, 3, 2, 1}},
    };

    for (const auto& c : cases)
    {
        CalcRig rig;
        rig.params.control = C::oneShot;
        rig.params.direction = c.direction;
        rig.run(0, 100);
        EXPECT_TRUE(rig.listener.heard.empty()) << c.what << ": nothing before the trigger";

        rig.calculator.addTriggers(1);
        // Time for twenty steps, more than the longest pass of eight, so a pass that started over
        // would be noticed.
        rig.run(100, 100 + 240 * 20);
        EXPECT_EQ(rig.listener.steps(), c.expected) << c.what;
        EXPECT_EQ(rig.calculator.getState(), C::stopped) << c.what;
    }
}

TEST(SeqStepCalculator, ToggleStartsAndStopsOnTheQuantizeGrid)
{
    CalcRig rig;
    rig.params.control = SeqStepCalculator::toggle;
    rig.params.quantize = 10; // "1/4"

    rig.calculator.addTriggers(1);
    rig.run(100, 1000); // waits for 960
    EXPECT_EQ(rig.listener.ticks(), (std::vector<std::int64_t>{960}));

    rig.calculator.addTriggers(1);
    rig.run(1000, 3000); // the steps up to the next grid point still sound
    // The second trigger at 1000 takes effect at 1920, the next quarter. The step due on that tick
    // no longer sounds.
    EXPECT_EQ(rig.listener.ticks(), (std::vector<std::int64_t>{960, 1200, 1440, 1680}));
    EXPECT_FALSE(rig.calculator.isRunning());
}

TEST(SeqStepCalculator, SwingMovesTheOffBeatStepsLate)
{
    CalcRig rig;
    rig.params.duration = 12; // "1/8"
    rig.params.swingBase = 2; // "1/8"
    rig.params.swingAmount = 1.0;
    rig.run(0, 1920);

    // The off-beat at 480 is delayed by half a step to 720, and the one at 1440 to 1680, while the
    // beats stay in place. The step before an off-beat is lengthened to 480 + 240 and the off-beat
    // itself shortened to 480 - 240.
    EXPECT_EQ(rig.listener.ticks(), (std::vector<std::int64_t>{0, 720, 960, 1680}));
    ASSERT_EQ(rig.listener.heard.size(), 4u);
    EXPECT_EQ(rig.listener.heard[0].event.length, 720);
    EXPECT_EQ(rig.listener.heard[1].event.length, 240);
}

TEST(SeqStepCalculator, OfTwoStepsDueOnTheSameTickOnlyTheLaterQueuedOneSounds)
{
    // Swing puts step 1, queued at 240, at 360. The transport then jumps back
    // and the loop is narrowed to steps 2 and 3: the step that follows at 240
    // (3) is queued for 360 as well, and step 1 is never heard.
    CalcRig rig;
    rig.params.swingBase = 2; // "1/8"
    rig.params.swingAmount = 1.0;
    // Stops after tick 241: step 1 is queued by then, but its swung time of 360 has not come.
    rig.run(0, 242);
    EXPECT_EQ(rig.listener.steps(), std::vector<int>{0});

    rig.params.begin = 2;
    // From 241 back to 120 is a real jump. Step 2, which would have begun at 0, has passed, so
    // step 3 at 240 is the next. The step after it, at 480, swings beyond the end of this run.
    rig.run(120, 500);
    EXPECT_EQ(rig.listener.ticks(), (std::vector<std::int64_t>{0, 360}));
    EXPECT_EQ(rig.listener.steps(), (std::vector<int>{0, 3}));
}

TEST(SeqStepCalculator, JumpsOfUpToFiveTicksAreIgnoredAndLargerOnesResynchronise)
{
    // Step 0 lasts 0 .. 240. A jump from 238 to 243 keeps the position, so
    // step 1 starts late at 243; one to 244 seeks, and step 1, whose time has
    // passed, is skipped.
    {
        CalcRig rig;
        rig.run(0, 239);
        // The last tick processed was 238, so this is a distance of five, the largest that is
        // still ignored.
        rig.run(243, 480);
        EXPECT_EQ(rig.listener.ticks(), (std::vector<std::int64_t>{0, 243}));
    }
    {
        CalcRig rig;
        rig.run(0, 239);
        rig.run(244, 500);
        // After the seek the calculator stands inside step 1, and the next onset is that of step 2
        // at 480.
        EXPECT_EQ(rig.listener.ticks(), (std::vector<std::int64_t>{0, 480}));
        EXPECT_EQ(rig.listener.steps(), (std::vector<int>{0, 2}));
    }
}

TEST(SeqStepCalculator, ASeekLandsOnTheStepOfThePassPosition)
{
    // Three passes of 960 ticks and two steps later lies the start of step 2.
    CalcRig rig;
    rig.run(0, 100);
    // 3360 - 3 x 960 = 480, which is the start of step 2, so it sounds on the very tick of the
    // jump.
    rig.run(3360, 3361);
    EXPECT_EQ(rig.listener.steps(), (std::vector<int>{0, 2}));
    EXPECT_EQ(rig.listener.ticks(), (std::vector<std::int64_t>{0, 3360}));
}

TEST(SeqStepCalculator, JumpingBackToTheStartPlaysTheFirstStepAgain)
{
    CalcRig rig;
    rig.run(0, 600);
    rig.run(0, 1);
    // Steps 0, 1 and 2 sound at 0, 240 and 480; the jump back then lands on the start of step 0,
    // which counts as due again.
    EXPECT_EQ(rig.listener.steps(), (std::vector<int>{0, 1, 2, 0}));
}

TEST(SeqStepCalculator, AForcedStepPlaysAtTheNextBoundary)
{
    CalcRig rig;
    rig.params.steps = 8;
    rig.params.end = 7;
    rig.run(0, 100);
    // Set during step 0, the forced step waits for the boundary at 240 and leaves the current step
    // whole. Playing then goes on from it with 6 and 7, not back at 1.
    rig.calculator.setPlayStep(5);
    rig.run(100, 721);
    EXPECT_EQ(rig.listener.steps(), (std::vector<int>{0, 5, 6, 7}));
}

TEST(SeqStepCalculator, NoPlayableStepStopsAndSendsNothing)
{
    CalcRig rig;
    // With no step left to find, the search must give up and stop the calculator instead of going
    // round forever.
    rig.params.counts.fill(0);
    rig.run(0, 2000);
    EXPECT_TRUE(rig.listener.heard.empty());
    EXPECT_FALSE(rig.calculator.isRunning());
}

TEST(SeqStepCalculator, PatternChangesAreReportedOnceAndTheSwingCountsFromThem)
{
    CalcRig rig;
    rig.calculator.setPattern(10, 0, 0, std::nullopt, nullptr); // same pattern, same start: nothing
    // The arguments give the tick of the change, the pattern index, the start of the pattern, the
    // clip's end if there is one, and the call state.
    rig.calculator.setPattern(20, 3, 20, std::nullopt, nullptr);
    rig.calculator.setPattern(30, -1, 0, std::nullopt, nullptr);
    EXPECT_EQ(rig.listener.changes, (std::vector<int>{0, 3, -1}));
    // The swing counts from the tick of the last change, 30, and not from the start of 0 passed
    // with it.
    EXPECT_EQ(rig.calculator.getSwing().getOrigin(), 30);

    rig.run(0, 1000);
    EXPECT_TRUE(rig.listener.heard.empty()) << "nothing plays without a pattern";
}

TEST(SeqStepCalculator, ClipFollowingSeeksIntoThePassOfTheClip)
{
    // A clip starting at 1000, entered at 1000 + 960 + 480: the pass is 960
    // ticks, so step 2 sounds at once.
    CalcRig rig;
    rig.params.control = SeqStepCalculator::clipFollowing;
    rig.calculator.setPattern(2440, 0, 1000, std::int64_t{5000}, nullptr);
    rig.run(2440, 2441);
    ASSERT_EQ(rig.listener.heard.size(), 1u);
    EXPECT_EQ(rig.listener.heard[0].event.step, 2);
    // The end of the clip travels with the step event, so a listener can take it from there.
    EXPECT_EQ(rig.listener.heard[0].event.clipEnd, std::optional<std::int64_t>{5000});
}

TEST(SeqStepCalculator, PlayingAllocatesNothing)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    CalcRig rig;
    // This direction, the swing and the jump from 20000 to 50000 bring the random source, the
    // delayed steps and the seek into the measured stretch.
    rig.params.direction = SeqStepCalculator::brownian;
    rig.params.swingAmount = 0.5;
    // Room is made before the counter exists, so neither building the rig nor the growing list is
    // counted. 30000 ticks hold about 125 steps, well below 1000.
    rig.listener.heard.reserve(1000);
    HeapCounter counter;
    rig.run(0, 20000);
    rig.run(50000, 60000);
    EXPECT_EQ(counter.allocations(), 0);
    // Guards against a hollow success: a calculator that played nothing would allocate nothing
    // either.
    EXPECT_FALSE(rig.listener.heard.empty());
}
