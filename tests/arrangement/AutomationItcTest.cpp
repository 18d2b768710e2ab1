/*
 * Checks how an AutomationItc turns the curves of an AutomationCurves collection into pairs of
 * curve id and value at a tick. The tests fill the collection first and then build the
 * interconnect on it. They call evaluate() and read the pairs through its iterators, through a
 * mappings object or by findCurveValue(). Later edits travel in steps: a change is broadcast,
 * handleUpdateNowIfNeeded() or the message loop prepares the new state, and the next evaluation
 * shows it. The expected values come from the shape formula, and the last tests cover heap use,
 * locks and evaluation on a second thread.
 */
#include "arrangement/AutomationItc.h"
#include "foundation/notification/AsyncButler.h"
#include "patch/dataflow/SequencerClients.h"
#include "support/HeapCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

using arrange::AutomationCurves;
using arrange::AutomationItc;
using arrange::Curve;
using arrange::CurveSegment;

namespace
{

/** Records the pairs the interconnect hands on, as the controller mappings would get them. */
struct MappingsLog : SequencerClients::Mappings
{
    // The room is taken up front so that logging does not allocate while
    // EvaluatesAndTakesNewSnapshotsWithoutTouchingTheHeapOrLocks counts allocations.
    MappingsLog() { pairs.reserve(16); }
    void handlePluginParameter(int, double) override {}
    void handleNoteOn(int, int) override {}
    void handleNoteOff(int, int) override {}
    void handleMidiCc(int, int, int) override {}
    void handleAutomationCurve(int curveId, double value) override
    {
        // Pairs that no longer fit are dropped, because growing the vector would allocate. A test
        // that expects more pairs than the reserved 16 needs a larger reserve.
        if (pairs.size() < pairs.capacity())
            pairs.emplace_back(curveId, value);
    }

    // Clearing this between checks keeps its capacity, and with it the promise not to allocate.
    std::vector<std::pair<int, double>> pairs;
};

// A curve is a chain of segments: each gives a start value, the curvature towards the next
// segment's start, and a length in ticks. The last one has length 0 and supplies only the end
// value.
class AutomationItcTest : public ::testing::Test
{
protected:
    Curve& addCurve(int id, const std::vector<CurveSegment>& segments)
    {
        // The id must be free, since createCurve() returns null for one that is taken and the
        // result is used unchecked.
        auto* curve = curves.createCurve(id, "curve");
        // Index -1 appends, so the segments end up in the order of the list.
        for (const auto& s : segments)
            curve->insertSegment(-1, s.start, s.curvature, s.length);
        return *curve;
    }

    /** Evaluates at the tick and returns the pairs in walking order. */
    std::vector<std::pair<int, double>> pairsAt(AutomationItc& itc, std::int64_t tick)
    {
        // The iterators show the pairs of the latest evaluation, so this has to come before the
        // walk.
        itc.evaluate(tick);
        std::vector<std::pair<int, double>> result;
        for (auto it = itc.begin(); it != itc.end(); it++)
            result.emplace_back((*it).curveId, (*it).value);
        return result;
    }

    // Meant for collections with exactly one enabled curve. The expectation does not end the
    // function, so an empty result returns -1.0, a value none of the curves read this way can
    // have, instead of calling front() on an empty vector.
    double valueAt(AutomationItc& itc, std::int64_t tick)
    {
        auto pairs = pairsAt(itc, tick);
        EXPECT_EQ(pairs.size(), 1u);
        return pairs.empty() ? -1.0 : pairs.front().second;
    }

    // The order of these members matters: curves is built on butler and so is declared after it,
    // and destruction runs the other way round.
    testsupport::MessageLoop messageLoop;
    zu::AsyncButler butler{nullptr};
    AutomationCurves curves{butler};
};

} // namespace

TEST_F(AutomationItcTest, ShapesEachSpanByItsCurvature)
{
    // The exponent ln c / ln(1 - c) is 1 for c = 0.5, a straight line: from 0.8 to 0.2, a quarter
    // of the way in gives 0.8 - 0.6 * 0.25 = 0.65. For c = 0.25 it is about 4.819, and 0.5^4.819
    // is 0.0354; for c = 0.75 it is about 0.2075, which gives 0.8660.
    struct Case
    {
        double from, to, curvature;
        std::int64_t offset;
        double expected;
    };
    const std::vector<Case> cases{
        {0.2, 0.8, 0.5, 480, 0.5},
        {0.8, 0.2, 0.5, 240, 0.65},
        {0.0, 1.0, 0.25, 480, 0.0354},
        {0.0, 1.0, 0.75, 480, 0.8660},
        {1.0, 0.0, 0.25, 480, 0.0354},
        {0.0, 1.0, 0.5, 0, 0.0},
        {0.3, 0.3, 0.9, 700, 0.3},
        // The ends of the curvature range hold the span at its lower or its higher value.
        {0.0, 1.0, 0.0, 480, 0.0},
        {1.0, 0.0, 0.0, 480, 0.0},
        {0.2, 0.6, 1.0, 480, 0.6},
        {0.6, 0.2, 1.0, 0, 0.6},
    };

    int id = 1;
    for (const auto& c : cases)
    {
        // The second segment only sets where the span ends, so its own curvature has no influence
        // on the result.
        addCurve(id, {{c.from, c.curvature, 960}, {c.to, 0.5, 0}});
        AutomationItc itc(curves);
        EXPECT_NEAR(valueAt(itc, c.offset), c.expected, 1e-4)
            << c.from << " to " << c.to << ", curvature " << c.curvature << ", at " << c.offset;
        // The curve has to go before the next case, or valueAt() would find two pairs.
        curves.removeCurve(id++);
    }
}

TEST_F(AutomationItcTest, EveryTickOfACurvedSpanIsTheShapesFormulaWhetherPlayedInTurnOrReachedByAJump)
{
    // The shape: minimum + range * y^(ln c / ln(1 - c)), y the time into the span from 0 to 1, mirrored
    // when the span falls. Ticks played in turn are worked out several at a time by other arithmetic than
    // a single tick's: both stay within 1e-12 of the formula, over the whole curvature range.
    struct Case
    {
        double from, to;
        std::int64_t length;
    };
    const std::vector<Case> spans{{0.0, 1.0, 960},   {1.0, 0.0, 960},     {0.1, 0.9, 1},
                                  {0.9, 0.1, 2},     {0.3, 0.7, 31},      {0.7, 0.3, 33},
                                  {0.25, 0.75, 100}, {0.0, 1.0, 1000003}, {-2.0, 3.0, 4097}};
    // 0.15 and 0.2 give exponents for which runs near the middle of a span and runs near its zero end are
    // worked out by different arithmetic.
    const std::vector<double> curvatures{0.001, 0.01, 0.1, 0.15, 0.2,  0.37,
                                         0.49,  0.51, 0.7, 0.9,  0.99, 0.999};

    for (const auto& span : spans)
        for (const double c : curvatures)
        {
            auto& curve = addCurve(1, {{span.from, c, span.length}, {span.to, 0.5, 0}});
            // One reader serves both passes below, so the jumps start from wherever playing in
            // turn has left it.
            AutomationItc::CurveReader reader(curve);
            // For example, c = 0.2 gives about 7.21 and c = 0.8 would give its reciprocal. The
            // curvatures 0 and 1 are absent from the list because ln(1 - c) or ln c has no finite
            // value there.
            const double exponent = std::log(c) / std::log(1.0 - c);
            const double low = std::min(span.from, span.to), range = std::abs(span.to - span.from);
            const auto formula = [&](std::int64_t tick)
            {
                const double x = (double)tick / (double)span.length;
                return low + range * std::pow(span.from > span.to ? 1.0 - x : x, exponent);
            };

            // In turn from the start (at most 5,000 ticks of a long span), then by jumps back and forth.
            const auto played = std::min<std::int64_t>(span.length, 5000);
            // Keeping only the largest error gives one expectation for a span and curvature
            // instead of thousands.
            double worst = 0.0;
            for (std::int64_t tick = 0; tick < played; ++tick)
                worst = std::max(worst, std::abs(reader.evaluate(tick) - formula(tick)));
            // The steps run 1, 4, 13, 40 and so on, and each reads a tick near the end, one near
            // the start and the last one. For a length of 960 that begins 959, 0, 959, 956, 2,
            // 959. All of them lie from 0 to length - 1; a span of one tick gets no jumps.
            for (std::int64_t step = 1; step < span.length; step = step * 3 + 1)
                for (const std::int64_t tick : {span.length - step, step / 2, span.length - 1})
                    worst = std::max(worst, std::abs(reader.evaluate(tick) - formula(tick)));

            EXPECT_LE(worst, 1e-12) << span.from << " to " << span.to << " over " << span.length
                                    << ", curvature " << c;
            // The first tick after the span belongs to the next segment, so its start value is
            // expected exactly, without tolerance.
            EXPECT_EQ(reader.evaluate(span.length), span.to);
            // Frees id 1 for the next pass; the curve reference and the reader are not used after
            // this.
            curves.removeCurve(1);
        }
}

TEST_F(AutomationItcTest, EveryTickOfAStraightSpanPlayedInTurnIsExactlyTheValueAJumpToItReads)
{
    // Ticks played in turn are worked out several at a time; on a straight span by the same operations as
    // a single tick, so that both read the same double.
    struct Case
    {
        double from, to;
        std::int64_t length;
    };
    const std::vector<Case> spans{{0.0, 1.0, 960}, {1.0, 0.0, 960},   {0.1, 0.9, 3},
                                  {0.7, 0.3, 37},  {-2.0, 3.0, 4097}, {0.3, 0.3, 100}};

    for (const auto& span : spans)
    {
        auto& curve = addCurve(1, {{span.from, 0.5, span.length}, {span.to, 0.5, 0}});
        // This reader lives through the whole span, while the one it is compared with is new for
        // each tick and so has no earlier tick to continue from.
        AutomationItc::CurveReader inTurn(curve);
        int mismatches = 0;
        for (std::int64_t tick = 0; tick < std::min<std::int64_t>(span.length, 2000); ++tick)
        {
            AutomationItc::CurveReader jump(curve);
            // The comparison is exact on purpose, and each difference adds 1, so a failure reports
            // how many ticks differ.
            mismatches += inTurn.evaluate(tick) != jump.evaluate(tick);
        }

        EXPECT_EQ(mismatches, 0) << span.from << " to " << span.to << " over " << span.length;
        curves.removeCurve(1);
    }
}

TEST_F(AutomationItcTest, FollowsTheTicksAcrossSegmentsHoldsTheFinalValueAndFindsItsWayBack)
{
    addCurve(1, {{0.0, 0.5, 960}, {1.0, 0.5, 960}, {0.4, 0.5, 0}});
    AutomationItc itc(curves);

    // One interconnect reads these in the listed order: forward through both spans, past the end
    // at 1920, back into the first span, before tick zero, and forward again. Tick 1200 is 240
    // ticks into the fall from 1.0 to 0.4, so 1.0 - 0.6 * 0.25 = 0.85.
    const std::vector<std::pair<std::int64_t, double>> ticks{
        {0, 0.0},    {480, 0.5},    {959, 959.0 / 960}, {960, 1.0}, {1440, 0.7},
        {1920, 0.4}, {100000, 0.4}, {240, 0.25},        {-1, 0.0},  {1200, 0.85}};
    for (const auto& [tick, expected] : ticks)
        EXPECT_NEAR(valueAt(itc, tick), expected, 1e-9) << "at " << tick;
    // This is the tick evaluated last, not the highest one, which was 100000.
    EXPECT_EQ(itc.getLastTick(), 1200);
}

TEST_F(AutomationItcTest, ACurveOfOneSegmentIsConstantFromTickZeroAndZeroBeforeIt)
{
    addCurve(1, {{0.7, 0.5, 0}});
    AutomationItc itc(curves);

    for (std::int64_t tick : {0, 1, 960, 1 << 30})
        EXPECT_DOUBLE_EQ(valueAt(itc, tick), 0.7) << "at " << tick;
    // Before tick zero the curve still hands on a pair, but with 0.0 instead of its start value;
    // valueAt() checks that the pair is there.
    EXPECT_DOUBLE_EQ(valueAt(itc, -5), 0.0);
}

TEST_F(AutomationItcTest, HandsOnOnePairPerEnabledCurveInAscendingId)
{
    addCurve(5, {{0.5, 0.5, 0}});
    addCurve(2, {{0.2, 0.5, 0}});
    // Disabled before the interconnect is built, so it is left out from the first evaluation
    // without any update.
    addCurve(9, {{0.9, 0.5, 0}}).setEnabled(false);
    AutomationItc itc(curves);

    EXPECT_TRUE(itc.begin() == itc.end()) << "nothing before the first evaluation";

    MappingsLog mappings;
    itc.evaluate(0, mappings);
    EXPECT_EQ(mappings.pairs, (std::vector<std::pair<int, double>>{{2, 0.2}, {5, 0.5}}));
}

TEST_F(AutomationItcTest, HandsOnATicksPairsInOneCallInAscendingIdWithTheValuesTheWalkShows)
{
    /** Takes the batches whole, as the program's mappings do. */
    struct BatchLog : MappingsLog
    {
        void handleAutomationCurves(const int* curveIds, const double* values, int count) override
        {
            // Counts the calls and not the pairs, so that a batch split over two calls would show.
            ++calls;
            for (int i = 0; i < count; ++i)
                handleAutomationCurve(curveIds[i], values[i]);
        }
        int calls = 0;
    };

    addCurve(5, {{0.0, 0.3, 960}, {1.0, 0.5, 0}});
    addCurve(2, {{1.0, 0.5, 960}, {0.0, 0.5, 0}});
    addCurve(9, {{0.9, 0.5, 0}}).setEnabled(false);
    AutomationItc itc(curves);

    // Covers ticks in turn, a jump forward, a jump back and a tick past the end of both spans.
    for (std::int64_t tick : {0, 1, 2, 480, 100, 2000})
    {
        BatchLog batches;
        itc.evaluate(tick, batches);
        std::vector<std::pair<int, double>> walked;
        for (auto it = itc.begin(); it != itc.end(); ++it)
            walked.emplace_back((*it).curveId, (*it).value);

        EXPECT_EQ(batches.calls, 1) << "at " << tick;
        EXPECT_EQ(batches.pairs, walked) << "at " << tick;
        // Ends the test here on a wrong count, because the next lines index both entries.
        ASSERT_EQ(walked.size(), 2u);
        EXPECT_EQ(walked[0].first, 2);
        EXPECT_EQ(walked[1].first, 5);
        double found = -1.0;
        EXPECT_TRUE(itc.findCurveValue(5, found));
        EXPECT_EQ(found, walked[1].second);
        EXPECT_FALSE(itc.findCurveValue(9, found));
    }

    curves.clear();
    itc.handleUpdateNowIfNeeded();
    BatchLog none;
    itc.evaluate(0, none);
    EXPECT_EQ(none.calls, 0) << "no curves, no call";
}

TEST_F(AutomationItcTest, EnablingAndDisablingACurveTakesEffectAtTheNextUpdate)
{
    auto& curve = addCurve(3, {{0.25, 0.5, 0}});
    AutomationItc itc(curves);
    ASSERT_EQ(pairsAt(itc, 0).size(), 1u);

    curve.setEnabled(false);
    EXPECT_EQ(pairsAt(itc, 0).size(), 1u) << "the flag alone changes nothing on the audio side";
    // The change arrives in two steps: the butler passes on the pending notification, then the
    // interconnect carries out the update it has been asked for. The next evaluation shows the
    // result.
    butler.dispatchChanges();
    itc.handleUpdateNowIfNeeded();
    EXPECT_TRUE(pairsAt(itc, 0).empty());

    curve.setEnabled(true);
    butler.dispatchChanges();
    itc.handleUpdateNowIfNeeded();
    EXPECT_EQ(pairsAt(itc, 0), (std::vector<std::pair<int, double>>{{3, 0.25}}));
}

TEST_F(AutomationItcTest, AnEditedCurveReachesTheAudioSideThroughTheMessageLoopAsTheNewestSnapshot)
{
    auto& curve = addCurve(1, {{0.0, 0.5, 960}, {1.0, 0.5, 0}});
    AutomationItc itc(curves);
    // Halfway along the span the value is half the end value while the start is 0, so the end
    // values 0.6 and 0.2 below would read 0.3 and 0.1.
    EXPECT_NEAR(valueAt(itc, 480), 0.5, 1e-9);

    // Two snapshots queued between evaluations: the later one wins.
    curve.setSegment(1, 0.6, 0.5, 0);
    curve.broadcast();
    itc.handleUpdateNowIfNeeded();
    curve.setSegment(1, 0.2, 0.5, 0);
    curve.broadcast();
    itc.handleUpdateNowIfNeeded();
    EXPECT_NEAR(valueAt(itc, 480), 0.1, 1e-9);

    curve.setSegment(0, 0.4, 0.5, 960);
    curve.broadcast();
    // This time no update is forced, so the running message loop has to deliver it. The value was
    // 0.1 before, and halfway from 0.4 to 0.2 is 0.3, so the condition cannot hold too early.
    EXPECT_TRUE(messageLoop.runUntil([&] { return std::abs(valueAt(itc, 480) - 0.3) < 1e-9; }));
}

TEST_F(AutomationItcTest, FollowsCurvesAddedToAndRemovedFromTheCollection)
{
    addCurve(1, {{0.1, 0.5, 0}});
    AutomationItc itc(curves);

    addCurve(4, {{0.4, 0.5, 0}});
    // An added curve needs the broadcast and the update before it is evaluated, unlike a removed
    // one.
    curves.broadcast();
    itc.handleUpdateNowIfNeeded();
    EXPECT_EQ(pairsAt(itc, 0), (std::vector<std::pair<int, double>>{{1, 0.1}, {4, 0.4}}));

    curves.removeCurve(1); // no update needed: a deleted curve goes at once
    EXPECT_EQ(pairsAt(itc, 0), (std::vector<std::pair<int, double>>{{4, 0.4}}));

    curves.clear();
    EXPECT_TRUE(pairsAt(itc, 0).empty());
}

TEST_F(AutomationItcTest, EvaluatesAndTakesNewSnapshotsWithoutTouchingTheHeapOrLocks)
{
    addCurve(1, {{0.0, 0.3, 960}, {1.0, 0.5, 960}, {0.0, 0.5, 0}});
    addCurve(2, {{0.5, 0.5, 0}});
    AutomationItc itc(curves);
    MappingsLog mappings;
    itc.evaluate(0, mappings);
    // The new snapshot is prepared here, before counting starts, so that the first counted
    // evaluation is the one that takes it over.
    curves.broadcast();
    itc.handleUpdateNowIfNeeded();
    mappings.pairs.clear();

    HeapCounter counter;
    // These ticks reach the first span, the second, the held end value, the first span again and
    // the time before zero: five ticks with two curves make the 10 pairs expected below.
    for (std::int64_t tick : {100, 1000, 5000, 10, -3})
        itc.evaluate(tick, mappings);

    EXPECT_EQ(mappings.pairs.size(), 10u);
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(counter.allocations(), 0);
        EXPECT_EQ(counter.locks(), 0);
    }
}

TEST_F(AutomationItcTest, TheAudioSideKeepsEvaluatingWhileTheMessageSideRebuilds)
{
    auto& curve = addCurve(1, {{0.0, 0.5, 960}, {1.0, 0.5, 0}});
    AutomationItc itc(curves);
    std::atomic<bool> done{false};
    // A plain bool is enough: only the audio thread writes it while running, and the main thread
    // reads it after join().
    bool inRange = true;

    std::thread audio(
        [&]
        {
            // Steps of 7 that wrap at 2000 cover the span of 960 ticks and the held value after
            // it, with a jump back at each wrap.
            for (std::int64_t tick = 0; !done.load(); tick = (tick + 7) % 2000)
            {
                itc.evaluate(tick);
                for (auto it = itc.begin(); it != itc.end(); ++it)
                    inRange = inRange && (*it).value >= 0.0 && (*it).value <= 1.0;
            }
        });

    for (int i = 0; i < 2000; ++i)
    {
        // The end value runs through 0.0 to 0.9 and the start stays 0.0, so each snapshot by
        // itself stays between 0 and 1.
        curve.setSegment(1, (i % 10) / 10.0, 0.5, 0);
        curve.broadcast();
        itc.handleUpdateNowIfNeeded();
    }
    // Has to be set before join(), since the audio loop ends only on this flag.
    done = true;
    audio.join();

    EXPECT_TRUE(inRange);
}
