/*
 * Checks the delay line, the echo and the cubic interpolation they read with. Most tests run at 1
 * kHz, where a delay in milliseconds equals the same number of samples, and feed a ramp or an
 * impulse so that a sample's value tells when it went in. The maximum delay is set before the
 * sample rate, and the ring is checked or used after both. One test keeps its own copy of the ring
 * and compares every output sample with it exactly.
 */
#include "LibraryRig.h"

#include "ugen/delays/CubicReader.h"
#include "ugen/delays/EchoModule.h"
#include "ugen/delays/UGDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace
{
using rig::Feed;
using rig::Rig;

// Gives 1, 2, ... n. Starting at 1 keeps the first input apart from the zeros of an empty ring,
// and the value at index i is i + 1, so a delay can be read off the output.
std::vector<float> ramp(int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 1.0f);
    return v;
}

struct DelayLine : ::testing::Test
{
    /** A delay of `delayMs` (base) with a 100 ms ring at 1 kHz, so that 1 ms is 1 sample. */
    UGDelay* delayOf(float delayMs, int maxMs = 100)
    {
        auto* d = r.add<UGDelay>(UGDelay::typeId, 10);
        r.engine.setModuleParameter(-1, 10, {0, maxMs});
        // The ring's length follows from the maximum delay and the rate: 100 ms at 1 kHz make 100
        // samples. The rig starts at 48 kHz, so this is a real change of rate.
        r.engine.setSampleRate(1000.0f);
        r.send(10, UgEvent::makeFloat(UgEvent::setConstant, delayMs));
        return d;
    }

    Rig r{48000.0f};
};

TEST_F(DelayLine, delaysByExactWholeSamplesWithoutInterpolationError)
{
    // The largest delay, 99, is the last whole one below the ring's 100 samples, and 400 samples
    // take the write position round four times. With a delay of 7, samples 0 to 6 are 0 and sample
    // 7 is 1. Each delay gets a fresh rig so that no ring contents carry over.
    for (int k : {0, 1, 7, 63, 99})
    {
        Rig fresh{48000.0f};
        fresh.feed(1, Feed::Kind::block, ramp(400));
        fresh.add(UGDelay::typeId, 10);
        fresh.engine.setModuleParameter(-1, 10, {0, 100});
        fresh.engine.setSampleRate(1000.0f);
        fresh.connect(1, 0, 10, 0);
        auto* tap = fresh.tap(10);
        fresh.send(10, UgEvent::makeFloat(UgEvent::setConstant, static_cast<float>(k)));
        fresh.run(400);
        const auto& s = tap->samples();

        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(s[static_cast<std::size_t>(i)], i >= k ? static_cast<float>(i - k + 1) : 0.0f)
                << "delay " << k << " sample " << i;
    }
}

TEST_F(DelayLine, aMaximumDelayOf1000MillisecondsHolds44100SamplesAndResizesOnlyOnANewRate)
{
    auto* d = r.add<UGDelay>(UGDelay::typeId, 10);
    r.engine.setModuleParameter(-1, 10, {0, 1000});
    r.engine.setSampleRate(44100.0f);
    EXPECT_EQ(d->getBufferLength(), 44100.0f);

    r.engine.setSampleRate(48000.0f);
    EXPECT_EQ(d->getBufferLength(), 48000.0f);
    const float* ring = d->getBuffer();
    // The ring for the new rate starts out all zero, so nothing from before the change can be
    // heard.
    EXPECT_EQ(std::count(ring, ring + 48000, 0.0f), 48000);

    // Called on the module directly with the rate it already has; the unchanged pointer shows that
    // the ring was kept.
    d->setSampleRate(48000.0f);
    EXPECT_EQ(d->getBuffer(), ring);
}

TEST_F(DelayLine, withoutARingTheOutputIsSilentAndNothingIsTouched)
{
    r.feed(1, Feed::Kind::block, ramp(256));
    auto* d = r.add<UGDelay>(UGDelay::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.run(256);

    EXPECT_EQ(d->getBuffer(), nullptr);
    EXPECT_TRUE(tap->lastFlags().silent);
}

TEST_F(DelayLine, aRingShorterThanTwoSamplesIsNotKept)
{
    auto* d = r.add<UGDelay>(UGDelay::typeId, 10);
    // 1 ms at 1 kHz would make a ring of one sample.
    r.engine.setModuleParameter(-1, 10, {0, 1});
    r.engine.setSampleRate(1000.0f);

    EXPECT_EQ(d->getBuffer(), nullptr);
}

TEST_F(DelayLine, aDelayOfAWholeRingReadsTheCurrentInputAndANegativeDelayWraps)
{
    r.feed(1, Feed::Kind::block, ramp(300));
    delayOf(0.0f, 10);
    r.connect(1, 0, 10, 0);
    // Input 1 adds to the base delay, which is 0 here. The total of 10 equals the ring's length
    // and wraps to 0, so sample 30 gives its own input, 31.
    r.constant(2, 10.0f);
    r.connect(2, 0, 10, 1);
    auto* tap = r.tap(10);
    r.run(40);
    EXPECT_EQ(tap->samples()[30], 31.0f);

    tap->clear();
    r.engine.resetAll();
    r.get<Feed>(2)->value = -3.0f;
    r.run(40);
    // -3 samples in a ring of 10 reads what was written 7 samples ago.
    EXPECT_EQ(tap->samples()[30], tap->samples()[23] + 7.0f);
}

TEST_F(DelayLine, hugeOrNaNDelaysStayInsideTheRing)
{
    for (float delay : {1.0e30f, -1.0e30f, std::nanf(""), std::numeric_limits<float>::infinity()})
    {
        Rig fresh{48000.0f};
        fresh.feed(1, Feed::Kind::block, ramp(64));
        fresh.add(UGDelay::typeId, 10);
        fresh.engine.setModuleParameter(-1, 10, {0, 100});
        fresh.engine.setSampleRate(1000.0f);
        fresh.connect(1, 0, 10, 0);
        auto* tap = fresh.tap(10);
        fresh.send(10, UgEvent::makeFloat(UgEvent::setConstant, delay));
        fresh.run(64);

        // The input is finite throughout, so a NaN or infinity in the output would mean that the
        // delay itself had leaked into the read position or the fraction.
        for (float x : tap->samples())
            ASSERT_TRUE(std::isfinite(x)) << delay;
    }
}

TEST_F(DelayLine, aFractionalDelayInterpolatesByTheHermiteCurve)
{
    const std::vector<float> input = {0, 0, 0, 1, 4, 2, 8, 0, 0, 0};
    r.feed(1, Feed::Kind::block, input);
    delayOf(2.5f);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.run(10);

    // Sample 7 sits 2.5 samples after the midpoint of input 4 (= 4) and input 5 (= 2).
    const float xm1 = 1, x0 = 4, x1 = 2, x2 = 8, t = 0.5f;
    const float c1 = (x1 - xm1) * 0.5f;
    const float c3 = (x0 - x1) * 1.5f + (x2 - xm1) * 0.5f;
    const float c2 = c1 + (xm1 - x0) - c3;
    // The read position is 7 - 2.5 = 4.5. With c1 = 0.5, c2 = -9 and c3 = 6.5 the curve gives
    // 2.8125, whereas a straight line between 4 and 2 would give 3, which the next check rules
    // out.
    EXPECT_FLOAT_EQ(tap->samples()[7], x0 + t * (c1 + t * (t * c3 + c2)));
    EXPECT_NE(tap->samples()[7], 3.0f);
}

TEST_F(DelayLine, insideAFeedbackLoopEachSampleCarriesTheDenormalGuard)
{
    auto* d = delayOf(0.0f);
    r.connect(10, 0, 10, 0);
    auto* tap = r.tap(10);
    r.run(256);

    EXPECT_TRUE(d->isInFeedbackLoop());
    // Delay 0 passes its input, which is its own previous sample: the guard accumulates.
    EXPECT_NEAR(tap->samples()[0], 1.0e-8f, 1.0e-12f);
    // After 256 samples the guard has been added 256 times; the wider tolerance leaves room for
    // the rounding of those additions.
    EXPECT_NEAR(tap->samples()[255], 256.0e-8f, 1.0e-9f);
}

TEST(ModulatedDelays, readEachSampleAtItsOwnPositionInTheRingBitForBit)
{
    // A ring of 100 samples at 1 kHz; delays of base 10 ms plus a modulation that runs through
    // fractions, whole samples, the ring's ends, beyond the ring and below 0.
    const int n = 700, length = 100;
    std::vector<float> input(n), modulation(n);
    for (int i = 0; i < n; ++i)
    {
        input[static_cast<std::size_t>(i)] =
            std::sin(0.37f * static_cast<float>(i)) + 0.001f * static_cast<float>(i);
        // The sine keeps the total delay, base included, between 5 and 95 samples. Every 50th
        // sample adds 160, which goes beyond the ring, and every 70th takes off 90.25, which alone
        // pushes it below 0.
        modulation[static_cast<std::size_t>(i)] = 45.0f * std::sin(0.011f * static_cast<float>(i)) + 40.0f +
                                                  (i % 50 == 0 ? 160.0f : 0.0f) -
                                                  (i % 70 == 0 ? 90.25f : 0.0f);
    }

    for (bool echo : {false, true})
    {
        // The expected samples are the same for each slice length, so the output must not depend
        // on how the run is divided.
        for (int slice : {256, 37, 1})
        {
            Rig r(48000.0f);
            r.feed(1, Feed::Kind::block, input);
            r.feed(2, Feed::Kind::audioRate, modulation);
            r.constant(3, 0.6f);
            r.add(echo ? EchoModule::typeId : UGDelay::typeId, 10);
            r.engine.setModuleParameter(-1, 10, {0, length});
            r.engine.setSampleRate(1000.0f);
            r.connect(1, 0, 10, 0);
            r.connect(2, 0, 10, 1);
            r.connect(3, 0, 10, 2);
            auto* tap = r.tap(10);
            r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 10.0f));
            r.run(n, slice);

            // The same ring kept here, read through the general wrapped reader.
            std::vector<float> ring(length, 0.0f);
            CubicReader reader;
            reader.init(length, ring.data(), nullptr);
            int position = 0;

            for (int i = 0; i < n; ++i)
            {
                const auto at = static_cast<std::size_t>(i);
                double p =
                    static_cast<double>(position) - static_cast<double>((10.0f + modulation[at]) * 1.0f);
                // Brings the position into the ring, also from below 0: position 5 with a delay of
                // 12 gives -7, the floor is -1, and the result is 93.
                p -= length * std::floor(p / length);
                // The delay writes before it reads, so a delay of 0 returns the current input. The
                // echo has to read first, because what it writes contains the value just read.
                // Swapping either order would change the samples at delays near 0 or near a whole
                // ring.
                if (!echo)
                    ring[static_cast<std::size_t>(position)] = input[at];
                const float y = interpolateCubicWrap(reader, static_cast<float>(p));
                if (echo)
                    ring[static_cast<std::size_t>(position)] = y * 0.6f + input[at];
                position = (position + 1) % length;
                ASSERT_EQ(tap->samples()[at], y)
                    << (echo ? "echo" : "delay") << " slices of " << slice << " " << i;
            }
        }
    }
}

TEST(CubicReads, wrappedReadsTakeTheLastSampleBeforePositionZeroAndClampedReadsTakeZero)
{
    float table[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    CubicReader reader;
    reader.init(4, table, nullptr);

    EXPECT_EQ(interpolateCubicWrap(reader, 0.0f), 1.0f);
    EXPECT_EQ(interpolateCubicClamp(reader, 0.0f), 1.0f);
    // At t = 0.5 the neighbours decide: 4 before the start when wrapped, 0 when clamped.
    // Neighbours 4, 1, 2, 3 give c1 = -1, c2 = 4, c3 = -2: 1 + 0.5 (-1 + 0.5 (0.5 x -2 + 4)).
    EXPECT_FLOAT_EQ(interpolateCubicWrap(reader, 0.5f), 1.25f);
    // With 0 in place of the 4 before the start, the same curve gives 1.5 instead of 1.25.
    EXPECT_NE(interpolateCubicWrap(reader, 0.5f), interpolateCubicClamp(reader, 0.5f));
    EXPECT_FLOAT_EQ(interpolateCubicWrap(reader, 3.5f), interpolateCubicWrap(reader, 7.5f));

    float left = 0.0f, right = 0.0f;
    float table2[4] = {4.0f, 3.0f, 2.0f, 1.0f};
    reader.init(4, table, table2);
    interpolateCubicStereo(reader, 1.25f, left, right, CubicEnds::clamp);
    EXPECT_FLOAT_EQ(left, interpolateCubicClamp(reader, 1.25f));
    // Entries at the same index of the two tables add up to 5, and the curve's weights add up to
    // 1, so the two channels must add up to 5 at this position too.
    EXPECT_FLOAT_EQ(left + right, 5.0f);
}

TEST(Echo, withGainOneAnImpulseRepeatsEveryDelayWithoutDecay)
{
    Rig r(48000.0f);
    r.feed(1, Feed::Kind::block, {1.0f});
    r.add<EchoModule>(EchoModule::typeId, 10);
    r.engine.setModuleParameter(-1, 10, {0, 100});
    r.engine.setSampleRate(1000.0f);
    r.constant(2, 1.0f);
    r.connect(1, 0, 10, 0);
    r.connect(2, 0, 10, 2);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 7.0f));
    r.run(1000);
    const auto& s = tap->samples();

    // Sample 0 is 0 because the output carries the delayed signal without the direct input. The
    // repeats come at 7, 14, 21 and so on, and 1000 samples take the ring round ten times.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(s[static_cast<std::size_t>(i)], i > 0 && i % 7 == 0 ? 1.0f : 0.0f) << i;
}

TEST(Echo, staysSilentUntilItsFirstInputAndRendersItsTailAfterwards)
{
    Rig r(48000.0f);
    auto* feed = r.feed(1, Feed::Kind::silent);
    r.add<EchoModule>(EchoModule::typeId, 10);
    r.engine.setModuleParameter(-1, 10, {0, 100});
    r.engine.setSampleRate(1000.0f);
    r.constant(2, 0.5f);
    r.connect(1, 0, 10, 0);
    r.connect(2, 0, 10, 2);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 5.0f));
    r.run(256);
    EXPECT_TRUE(tap->lastFlags().silent);

    feed->kind = Feed::Kind::block;
    feed->samples = {1.0f};
    r.run(256);
    feed->kind = Feed::Kind::silent;
    r.run(256);

    EXPECT_FALSE(tap->lastFlags().silent);
    // The tap collects all three runs, so the impulse sits at index 256. It returns in full after
    // 5 samples and, having passed the gain of 0.5 once, at half height after 10, while the last
    // run shows that a silent input does not cut the tail.
    EXPECT_EQ(tap->samples()[256 + 5], 1.0f);
    EXPECT_EQ(tap->samples()[256 + 10], 0.5f);
}

TEST(Echo, withGainZeroReadsBeforeItWrites)
{
    Rig r(48000.0f);
    r.feed(1, Feed::Kind::block, ramp(50));
    r.add<EchoModule>(EchoModule::typeId, 10);
    r.engine.setModuleParameter(-1, 10, {0, 100});
    r.engine.setSampleRate(1000.0f);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 3.0f));
    r.run(50);

    // Nothing is connected to the gain input, so each input sample comes out once, 3 samples late:
    // sample 3 gives 1 and sample 49 gives input 46, which is 47.
    EXPECT_EQ(tap->samples()[2], 0.0f);
    EXPECT_EQ(tap->samples()[3], 1.0f);
    EXPECT_EQ(tap->samples()[49], 47.0f);
}

} // namespace
