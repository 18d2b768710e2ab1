/*
 * Checks the arithmetic beneath the timeline: lengths in ticks, clamping for editors, grid and
 * sync tests, and printed positions. These functions keep no state, so most tests are tables of
 * inputs and results, with a Signature or TimeSigSpan saying where counting starts. TickFollower
 * is the exception: it remembers the next tick it expects, so its results depend on the order of
 * the calls.
 */
#include "timing/time/MusicalTime.h"
#include "timing/time/TickFollower.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace metre;

// Fills in just the fields the grid and sync tests vary; the others keep their defaults.
Signature signatureWith(int numerator, int denominator, std::int64_t spanStart)
{
    Signature s;
    s.numerator = numerator;
    s.denominator = denominator;
    s.sigStartTick = spanStart;
    return s;
}

TEST(MusicalTime, quarterNotesConvertToTicksRoundingHalvesAwayFromZero)
{
    EXPECT_EQ(quartersToTicks(0.5), 480);
    // 1/128 of a quarter is 7.5 ticks, an exact half, so this pair shows the rounding direction on
    // both sides of zero.
    EXPECT_EQ(quartersToTicks(0.0078125), 8);
    EXPECT_EQ(quartersToTicks(-0.0078125), -8);
    EXPECT_DOUBLE_EQ(ticksToQuarters(480), 0.5);
}

TEST(MusicalTime, barAndBeatLengthsFollowTheSignature)
{
    struct Case
    {
        int numerator, denominator, barTicks, beatTicks;
        double barQuarters;
    };
    // A whole note is 3840 ticks, so a beat is 3840 / denominator and a bar is numerator times
    // that: 7/8 gives 480 and 3360.
    const std::vector<Case> cases = {{7, 8, 3360, 480, 3.5},
                                     {4, 4, 3840, 960, 4.0},
                                     {1, 32, 120, 120, 0.125},
                                     {12, 8, 5760, 480, 6.0},
                                     {127, 1, 487680, 3840, 508.0}};

    for (const auto& c : cases)
    {
        const TimeSignature sig(c.numerator, c.denominator);
        EXPECT_EQ(sig.barTicks(), c.barTicks) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(sig.beatTicks(), c.beatTicks) << c.numerator << "/" << c.denominator;
        EXPECT_DOUBLE_EQ(sig.barLengthQuarters(), c.barQuarters);
    }
}

TEST(MusicalTime, editorsClampNumeratorsAndRoundDenominatorsUp)
{
    EXPECT_EQ(roundDenominator(3), 4);
    EXPECT_EQ(roundDenominator(12), 16);
    EXPECT_EQ(roundDenominator(0), 1);
    EXPECT_EQ(roundDenominator(2), 2);
    // Rounding up stops at 32, the largest denominator, so 33 comes down.
    EXPECT_EQ(roundDenominator(33), 32);
    EXPECT_EQ(clampNumerator(200), 127);
    EXPECT_EQ(clampNumerator(-3), 1);
    EXPECT_EQ(clampNumerator(7), 7);
}

TEST(MusicalTime, temposCompareAsNumbersAndNaNEqualsNothing)
{
    EXPECT_TRUE(Tempo(120.0) == Tempo(120.0));
    EXPECT_TRUE(Tempo(120.0) != Tempo(121.0));
    const Tempo nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);
    // Inequality has to be the exact opposite of equality, also for NaN.
    EXPECT_TRUE(nan != nan);
}

TEST(MusicalTime, gridListsHaveTheirLabelsAndSteps)
{
    // The first eight steps count bars and the later ones ticks, so a step means nothing without
    // its index: "1 bar" and "Off" both have step 1. Triplets take two thirds of the plain value,
    // as in 1920 to 1280.
    const std::vector<std::pair<const char*, int>> table = {
        {"8 bars", 8}, {"7 bars", 7}, {"6 bars", 6}, {"5 bars", 5},  {"4 bars", 4}, {"3 bars", 3},
        {"2 bars", 2}, {"1 bar", 1},  {"1/2", 1920}, {"1/2t", 1280}, {"1/4", 960},  {"1/4t", 640},
        {"1/8", 480},  {"1/8t", 320}, {"1/16", 240}, {"1/16t", 160}, {"1/32", 120}, {"1/32t", 80},
        {"1/64", 60},  {"1/64t", 40}, {"1/128", 30}, {"Off", 1}};

    ASSERT_EQ(static_cast<int>(table.size()), numGrids);
    for (int i = 0; i < numGrids; ++i)
    {
        EXPECT_EQ(gridLabel(i), juce::String(table[static_cast<size_t>(i)].first)) << i;
        EXPECT_EQ(gridStep(i), table[static_cast<size_t>(i)].second) << i;
    }

    EXPECT_EQ(gridLabel(22), juce::String());
    EXPECT_EQ(gridLabel(-1), juce::String());
}

TEST(MusicalTime, barGridsCountBarsFromTheSpanStart)
{
    const auto sig = signatureWith(4, 4, 3840);
    // Grid 6 is "2 bars". 11520 is 7680 past the span start, two bars, and fits; 7680 is only one
    // bar past it, though it would fit if counted from tick 0.
    EXPECT_TRUE(isOnGrid(11520, 6, sig));
    EXPECT_FALSE(isOnGrid(7680, 6, sig));
    EXPECT_FALSE(isOnGrid(11521, 6, sig));
    EXPECT_TRUE(isOnGrid(11521, gridOff, sig));
}

TEST(MusicalTime, tickGridsCountTicksFromTheSpanStart)
{
    for (const auto& sig : {signatureWith(4, 4, 0), signatureWith(7, 8, 100)})
    {
        // Grid 11 is "1/4t", 640 ticks. The span starting at 100 would fail here if ticks were
        // counted from 0.
        EXPECT_TRUE(isOnGrid(sig.sigStartTick + 640, 11, sig));
        EXPECT_FALSE(isOnGrid(sig.sigStartTick + 960, 11, sig));
    }
}

TEST(MusicalTime, syncInBarsNeedsABarLine)
{
    const auto sig = signatureWith(4, 4, 0);
    EXPECT_FALSE(isAtSync(3841, 1, 2, sig));
    // 3841 / 3840 is one whole bar if the remainder is dropped, so the leftover tick has to be
    // checked too. With 0 as the second argument the interval is in ticks.
    EXPECT_FALSE(isAtSync(3841, 1, 1, sig));
    EXPECT_TRUE(isAtSync(7680, 1, 2, sig));
    EXPECT_FALSE(isAtSync(3840, 1, 2, sig));
    EXPECT_TRUE(isAtSync(96, 0, 48, sig));
    EXPECT_FALSE(isAtSync(97, 0, 48, sig));
}

TEST(MusicalTime, gridLinesAreBarsBeatsOrNeither)
{
    const TimeSigSpan span{7, 8, 4, 13440};
    EXPECT_EQ(gridLineKind(13440, span), 0);
    EXPECT_EQ(gridLineKind(13440 + 3360, span), 0);
    EXPECT_EQ(gridLineKind(13920, span), 1);
    EXPECT_EQ(gridLineKind(13921, span), 2);
}

TEST(MusicalTime, positionsReadAsOneBasedBarBeatTick)
{
    struct Case
    {
        int numerator, denominator;
        std::int64_t tick;
        bool full;
        const char* text;
    };
    // Without the full form, a beat or tick part that would add nothing is left out. Beats are
    // padded to the width of the numerator and ticks to that of the beat length: 3841 in 4/1 is
    // one beat of 3840 and one tick, printed 1.2.0002. Tick -1 is the last tick of bar 0.
    const std::vector<Case> cases = {
        {4, 4, 0, false, "1"},         {4, 4, 0, true, "1.1.001"},      {4, 4, 960, false, "1.2"},
        {4, 4, 961, false, "1.2.002"}, {4, 4, 3840, false, "2"},        {4, 4, -1, true, "0.4.960"},
        {12, 8, 480, false, "1.02"},   {12, 8, 481, false, "1.02.002"}, {4, 1, 3841, false, "1.2.0002"},
    };

    for (const auto& c : cases)
    {
        const TimeSigSpan span{c.numerator, c.denominator, 0, 0};
        EXPECT_EQ(formatPosition(c.tick, span, c.full), juce::String(c.text)) << c.tick;
    }
}

TEST(TickFollower, deliversSkippedTicksTogetherAndTreatsBigMovesAsJumps)
{
    TickFollower follower;
    const std::int64_t positions[] = {100, 101, 103, 102, 200};
    // Ranges exclude their end, and each starts where the last one stopped: after 101 the next
    // tick is 102, so 103 delivers 102 and 103. Going back to 102 yields nothing, and 200 is too
    // far ahead of 104 to join up.
    const TickRange expected[] = {{1, 100, 101}, {2, 101, 102}, {2, 102, 104}, {0, 0, 0}, {1, 200, 201}};

    for (size_t i = 0; i < 5; ++i)
    {
        const auto range = follower.advance(positions[i]);
        EXPECT_EQ(range.kind, expected[i].kind) << positions[i];
        if (range.kind != TickRange::nothing)
        {
            EXPECT_EQ(range.from, expected[i].from) << positions[i];
            EXPECT_EQ(range.to, expected[i].to) << positions[i];
        }
    }
}

TEST(TickFollower, fortyOneTicksAheadIsStillContiguousButFortyTwoIsAJump)
{
    TickFollower follower;
    follower.advance(0);
    EXPECT_EQ(follower.advance(42).kind, TickRange::contiguous); // next was 1: 41 ahead
    EXPECT_EQ(follower.advance(85).kind, TickRange::jump);       // next was 43: 42 ahead

    follower.reset();
    // 86 is exactly the next tick after 85, so only the reset makes it a jump.
    EXPECT_EQ(follower.advance(86).kind, TickRange::jump);
}

} // namespace
