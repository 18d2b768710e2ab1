/*
 * Checks how ticks, bars, beats and typed positions convert into each other across changes of
 * signature. The fixture rebuilds one timeline from one signature map, so the expected ticks
 * follow from the span starts 0, 7680 and 13440. The last test hands the same map, with tempos, to
 * makeMetreSnapshot and queries the result through signatureAt, which works in quarter notes
 * instead of ticks.
 */
#include "timing/time/BarTimeline.h"
#include "timing/time/MetreSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace metre;

// 4/4 from bar 0, 3/4 from bar 2, 7/8 from bar 4.
class BarTimelineTest : public ::testing::Test
{
protected:
    // Both members are constructed before this body runs, so the map is already filled when
    // rebuild reads it.
    BarTimelineTest() { timeline.rebuild(signatures); }

    std::map<int, TimeSignature> signatures{{0, {4, 4}}, {2, {3, 4}}, {4, {7, 8}}};
    BarTimeline timeline;
};

TEST_F(BarTimelineTest, spansStartWhereTheBarsBeforeThemEnd)
{
    ASSERT_EQ(timeline.spanCount(), 3);
    // At 960 ticks to a quarter, two 4/4 bars of 3840 end at 7680, and two 3/4 bars of 2880 then
    // end at 13440.
    const TimeSigSpan expected[] = {{4, 4, 0, 0}, {3, 4, 2, 7680}, {7, 8, 4, 13440}};

    for (int i = 0; i < 3; ++i)
    {
        const auto span = timeline.spanAtIndex(i);
        EXPECT_EQ(span.numerator, expected[i].numerator);
        EXPECT_EQ(span.denominator, expected[i].denominator);
        EXPECT_EQ(span.startBar, expected[i].startBar);
        EXPECT_EQ(span.startTick, expected[i].startTick);
    }

    EXPECT_EQ(timeline.spanAt(-50).startBar, 0);
    EXPECT_EQ(timeline.spanAt(13439).startBar, 2);
}

TEST_F(BarTimelineTest, barsAndTicksConvertBothWays)
{
    EXPECT_EQ(timeline.barIndexAt(8000), 2);
    EXPECT_EQ(timeline.barIndexAt(10560), 3);
    // Tick -1 still counts as bar 0, while a full 4/4 bar back gives bar -1.
    EXPECT_EQ(timeline.barIndexAt(-1), 0);
    EXPECT_EQ(timeline.barIndexAt(-3840), -1);
    EXPECT_EQ(timeline.tickOfBar(3), 10560);
    EXPECT_EQ(timeline.tickOfBar(5), 16800);
    EXPECT_EQ(timeline.offsetInBar(13440 + 500, 480), 20);
}

TEST_F(BarTimelineTest, barArithmeticDoesNotWrapForTheHighestBars)
{
    // In 32 bits the product of these bars and the 7/8 bar length would wrap around.
    const std::int64_t bar = maxBarIndex;
    const auto tick = timeline.tickOfBar(bar);
    EXPECT_EQ(tick, 13440 + (bar - 4) * 3360);
    EXPECT_EQ(timeline.barIndexAt(tick), bar);
    EXPECT_EQ(timeline.tickOfBar(std::numeric_limits<std::int32_t>::max()),
              13440 + (std::int64_t(std::numeric_limits<std::int32_t>::max()) - 4) * 3360);
    // This tick lies more bars in than 32 bits can count, so the result stops at the highest
    // 32-bit value.
    EXPECT_EQ(timeline.barIndexAt(std::numeric_limits<std::int64_t>::max() / 2),
              std::numeric_limits<std::int32_t>::max());
}

TEST_F(BarTimelineTest, positionsPrintInTheirSpan)
{
    EXPECT_EQ(timeline.formatPosition(13920, false), "5.2");
    EXPECT_EQ(timeline.formatPosition(13920, true), "5.2.001");
    EXPECT_EQ(timeline.formatPosition(7680, false), "3");
}

TEST_F(BarTimelineTest, typedPositionsParseWithBeatsAndTicksClamped)
{
    struct Case
    {
        const char* text;
        std::optional<std::int64_t> tick;
    };
    // Typed numbers are one-based, so "0" is the bar before the first. Beat 9 in 7/8 clamps to 7,
    // giving 13440 + 6 * 480 = 16320, and tick 1000 clamps to 960, giving 7680 + 959 = 8639. Text
    // after a third number is ignored, but an empty or non-numeric part before that refuses the
    // whole text.
    const std::vector<Case> cases = {
        {"5.2", 13920},
        {"5.9", 16320},
        {"3.1.1000", 8639},
        {"0", -3840},
        {"5,2", 13920},
        {"5 2", 13920},
        {"5:2:3", 13922},
        {"+5.2", 13920},
        {"1", 0},
        {"5..2", std::nullopt},
        {"5.2.", std::nullopt},
        {"", std::nullopt},
        {"5.x", std::nullopt},
        {"5.2.5.junk", 13924},
        {"99999999999", std::nullopt},
        {"2147483647", 13440 + (std::int64_t(2147483646) - 4) * 3360},
        {"-2147483648", -2147483649LL * 3840},
    };

    for (const auto& c : cases)
        EXPECT_EQ(parsePosition(c.text, timeline), c.tick) << '"' << c.text << '"';
}

TEST_F(BarTimelineTest, snappingPrefersTheGridLineThenTheBarLines)
{
    // Steps of 960 from 13440 reach 16320, and the bar ends at 16800. 16540 is 220 from the first
    // and 260 from the second; 16640 is 320 and 160.
    EXPECT_EQ(timeline.snapToGrid(16540, 960), 16320);
    EXPECT_EQ(timeline.snapToGrid(16640, 960), 16800);
    EXPECT_EQ(timeline.snapToGrid(-10, 960), 0);
}

TEST_F(BarTimelineTest, divisionsRestartAtEveryBarLine)
{
    EXPECT_EQ(timeline.nextDivision(15440, 960), 16320);
    // A further step would land on 17280, past the bar's end, so the bar line comes first.
    EXPECT_EQ(timeline.nextDivision(16340, 960), 16800);
    // The result is strictly earlier: from a bar line it falls in the bar before, here 10560 + 2 *
    // 960.
    EXPECT_EQ(timeline.previousDivision(13440, 960), 12480);
    EXPECT_EQ(timeline.previousDivision(14440, 960), 14400);
    EXPECT_EQ(timeline.previousDivision(14400, 960), 13440);
    EXPECT_EQ(timeline.previousDivision(0, 960), 0);
    EXPECT_EQ(timeline.previousDivision(-500, 960), 0);
}

TEST_F(BarTimelineTest, relativeSnappingCanKeepTheOffsetFromTheGrid)
{
    EXPECT_EQ(timeline.snapRelative(13540, 8180, 480), 8160);
    EXPECT_EQ(timeline.snapRelative(13540, 8240, 480), 8260);
}

TEST_F(BarTimelineTest, theSnapshotGivesTheMusicalTimeOfAPosition)
{
    const std::map<int, double> tempos{{0, 120.0}, {4, 90.0}};
    const auto snapshot = makeMetreSnapshot(signatures, tempos);
    EXPECT_EQ(snapshot.signaturesByTick.count(13440), 1u);
    EXPECT_DOUBLE_EQ(snapshot.temposByTick.at(13440), 90.0);

    Signature out;
    signatureAt(14.0, snapshot.bars, snapshot.signaturesByTick, snapshot.temposByTick, out);
    EXPECT_DOUBLE_EQ(out.barStart, 14.0);
    EXPECT_DOUBLE_EQ(out.barLength, 3.5);
    EXPECT_EQ(out.numerator, 7);
    EXPECT_EQ(out.denominator, 8);
    EXPECT_EQ(out.sigStartTick, 13440);
    EXPECT_DOUBLE_EQ(out.bpm, 90.0);

    signatureAt(18.0, snapshot.bars, snapshot.signaturesByTick, snapshot.temposByTick, out);
    EXPECT_DOUBLE_EQ(out.barStart, 17.5);

    signatureAt(-3.0, snapshot.bars, snapshot.signaturesByTick, snapshot.temposByTick, out);
    EXPECT_DOUBLE_EQ(out.barStart, 0.0);
    EXPECT_EQ(out.numerator, 4);
    EXPECT_DOUBLE_EQ(out.bpm, 120.0);

    // Far beyond what 64-bit ticks can hold, the lookup must still settle on the last span.
    signatureAt(1e300, snapshot.bars, snapshot.signaturesByTick, snapshot.temposByTick, out);
    EXPECT_EQ(out.numerator, 7);
}

} // namespace
