/*
 * Drives two filter units, UGDLFilter and UGGenFilter, inside a small rig and compares their
 * output with numbers worked out here. Signal, cutoff and a third control come from numbered feed
 * nodes wired to inlets 0, 1 and 2 of node 10, events set the mode, and a tap records what leaves
 * the filter. Filter state lives on between calls of run, so the order of sending events, changing
 * feeds and running matters. The exact comparisons take the coefficients from the filter and redo
 * its recurrence in float.
 */
#include "LibraryRig.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/filters/FourPoleTables.h"
#include "ugen/filters/UGDLFilter.h"
#include "ugen/filters/UGGenFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using rig::Feed;
using rig::Rig;

constexpr float pi = 3.14159265f;

/** The pitch input that asks the engine's function for about f Hz. */
float pitchFor(float hz)
{
    // 440 Hz gives 5/64 = 0.078125, and an octave adds 12/64 = 0.1875, so 880 Hz gives 0.265625.
    // The frequency must be above zero because of the logarithm.
    return (12.0f * std::log2(hz / 440.0f) + 5.0f) / 64.0f;
}

std::vector<float> sine(float hz, float rate, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));

    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = std::sin(2.0f * pi * hz * static_cast<float>(i) / rate);

    return v;
}

float peakOf(const std::vector<float>& s, std::size_t from)
{
    float peak = 0.0f;

    for (auto i = from; i < s.size(); ++i)
        peak = std::max(peak, std::abs(s[i]));

    return peak;
}

TEST(FourPoleFilterTables, holdTheRowsThatFixTheirShape)
{
    const auto& t = FourPoleTables::get();
    const float g2Row10[] = {0.0f,    0.3124f, 0.6171f, 0.9066f, 1.1738f, 1.4122f,
                             1.6159f, 1.7801f, 1.9006f, 1.9016f, 1.9016f};
    const float k2Row5[] = {0.3772f, 0.3661f, 0.3511f, 0.3325f, 0.3109f, 0.2865f,
                            0.2596f, 0.2302f, 0.1983f, 0.1641f, 0.1273f};

    for (int j = 0; j < 11; ++j)
    {
        EXPECT_EQ(t.g2[10][j], g2Row10[j]) << j;
        EXPECT_EQ(t.k2[5][j], k2Row5[j]) << j;
    }

    EXPECT_EQ(t.g1[0][3], 1.4947f);
    EXPECT_EQ(t.g1[0][10], 1.4947f);
    EXPECT_EQ(t.k1[10][2], 0.7027f);
    EXPECT_EQ(t.k2[0][0], 3.7269f);

    // Between the given rows: gains at 0 for frequency 0, dampings falling with resonance.
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(t.g1[i][0], 0.0f);
        EXPECT_EQ(t.g2[i][0], 0.0f);

        // Row 0 has no row above it, so the i > 0 condition skips the comparison there; equal
        // neighbours are allowed.
        for (int j = 0; j < 11 && i > 0; ++j)
        {
            EXPECT_LE(t.k1[i][j], t.k1[i - 1][j]);
            EXPECT_LE(t.k2[i][j], t.k2[i - 1][j]);
        }
    }
}

TEST(FourPoleFilterTables, areReadBilinearlyAndColumnElevenNeverCounts)
{
    const auto& t = FourPoleTables::get();
    // Cutoff 0.25 times 10 is 2.5, halfway between columns 2 and 3, while resonance 0.5 falls
    // exactly on row 5. Of the four entries two remain, at weight one half, and the gain is 0.24 /
    // 3 = 0.08.
    const auto c = UGDLFilter::lookUp(0.25f, 0.5f, 0);
    EXPECT_FLOAT_EQ(c.g2, (t.g2[5][2] + t.g2[5][3]) / 2.0f);
    EXPECT_FLOAT_EQ(c.k2, (t.k2[5][2] + t.k2[5][3]) / 2.0f);
    EXPECT_FLOAT_EQ(c.gain, 0.24f / (0.5f * 4.0f + 1.0f));

    // Cutoff 1 lands exactly on column 10. A neighbour to its right must get weight 0, or the
    // exact comparison would fail.
    const auto top = UGDLFilter::lookUp(1.0f, 0.0f, 1);
    EXPECT_EQ(top.g2, t.g2[0][10]);
    EXPECT_EQ(top.gain, 0.24f);
}

struct FourPoleFilter : ::testing::Test
{
    FourPoleFilter()
    {
        input = r.feed(1, Feed::Kind::block, sine(500.0f, 48000.0f, 48000));
        r.constant(2, pitchFor(2000.0f));
        resonance = r.constant(3, 0.5f);
        filter = r.add<UGDLFilter>(UGDLFilter::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        r.connect(3, 0, 10, 2);
        tap = r.tap(10);
    }

    Rig r{48000.0f};
    Feed* input = nullptr;
    Feed* resonance = nullptr;
    UGDLFilter* filter = nullptr;
    rig::Tap* tap = nullptr;
};

TEST_F(FourPoleFilter, aNaNStateIsClearedAtTheNextBlock)
{
    // One NaN at sample 10 spoils the rest of the block through the filter's feedback, which is
    // why sample 255 is still NaN long after the input is a sine again.
    input->samples[10] = std::numeric_limits<float>::quiet_NaN();
    r.run(256, 256);
    EXPECT_TRUE(std::isnan(tap->samples()[255]));

    // Finite values alone would also come from a filter that went dead, so the peak of the last
    // block, samples 512 to 767, has to show signal.
    r.run(512, 256);
    const auto& s = tap->samples();

    for (std::size_t i = 256; i < s.size(); ++i)
        ASSERT_TRUE(std::isfinite(s[i])) << i;

    EXPECT_GT(peakOf(s, 512), 0.01f);
}

TEST_F(FourPoleFilter, ringsOutForTwoChunksAfterItsInputFallsSilentThenIsSilent)
{
    // Chunk 0 is this first run; the 768 silent samples that follow make chunks 1 to 3. The filter
    // must go on for two of them so that its stored state can decay instead of being cut off.
    r.run(256);
    input->kind = Feed::Kind::silent;
    r.run(768);
    const auto& flags = tap->chunkFlags();

    EXPECT_FALSE(flags[1].silent);
    EXPECT_FALSE(flags[2].silent);
    EXPECT_TRUE(flags[3].silent);
}

TEST_F(FourPoleFilter, limitsResonanceTo098AndKeepsTheGainOfTheOldModeUntilTheControlsMove)
{
    resonance->value = 3.0f;
    r.run(256);
    EXPECT_FLOAT_EQ(filter->getGain(), 0.24f / (0.98f * 4.0f + 1.0f));

    // The mode event alone leaves the gain at 0.24 / 4.92, about 0.0488, because the controls have
    // not moved.
    r.send(10, UgEvent::makeInt(UgEvent::filterMode, 1));
    r.run(256);
    EXPECT_FLOAT_EQ(filter->getGain(), 0.24f / (0.98f * 4.0f + 1.0f));

    // Moving the resonance brings in the new mode's factor of 2 in place of 4: 0.24 / 2 = 0.12.
    resonance->value = 0.5f;
    r.run(256);
    EXPECT_FLOAT_EQ(filter->getGain(), 0.24f / (0.5f * 2.0f + 1.0f));
}

TEST_F(FourPoleFilter, followsAnAudioRateCutoffStepInSlewSteps)
{
    auto* cutoff = r.get<Feed>(2);
    cutoff->kind = Feed::Kind::audioRate;
    cutoff->samples.assign(256, 0.0f);
    cutoff->tail = 0.5f;
    r.run(256);
    ASSERT_NEAR(filter->getCutoff(), 0.0f, 1.0e-5f);

    // 58 samples are not enough to climb from 0 to 0.5 and the 59th is, so an even step lies
    // between about 0.5 / 59 = 0.00847 and 0.5 / 58 = 0.00862 a sample.
    r.run(58);
    EXPECT_LT(filter->getCutoff(), 0.5f);
    r.run(1);
    EXPECT_NEAR(filter->getCutoff(), 0.5f, 1.0e-5f);
}

TEST(LightFilter, lowPassAtHalfTheRateUsesTheNyquistCoefficientsAtAnyRate)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        Rig r(rate);
        r.feed(1, Feed::Kind::block, sine(100.0f, rate, 256));
        // By the scale of pitchFor, 2.0 asks for about 536 kHz, far above half of either rate, so
        // the cutoff has to be held at that half.
        r.constant(2, 2.0f);
        auto* f = r.add<UGGenFilter>(UGGenFilter::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        r.tap(10);
        r.run(256);
        // At the limit the coefficients no longer depend on the rate: a0 and a1 are about 0.611
        // and a2 about -0.222. A constant input still passes at gain (0.611 + 0.611) / (1 + 0.222)
        // = 1.
        const auto c = f->getCoefficients();

        EXPECT_FLOAT_EQ(c.a0, pi / (pi + 2.0f)) << rate;
        EXPECT_FLOAT_EQ(c.a1, pi / (pi + 2.0f)) << rate;
        EXPECT_NEAR(c.a2, (2.0f - pi) / (2.0f + pi), 1.0e-6f) << rate;
    }
}

struct Notch : ::testing::Test
{
    Notch()
    {
        // The sine must sit where the filter really puts its notch. fastExp2 gives the frequency
        // for this pitch, which is only about 1000 Hz; a sine at exactly 1000 Hz could partly get
        // through.
        hz = fastExp2(pitchFor(1000.0f));
        input = r.feed(1, Feed::Kind::block, sine(hz, 48000.0f, 48000));
        r.constant(2, pitchFor(1000.0f));
        depth = r.constant(3, 0.0f);
        filter = r.add<UGGenFilter>(UGGenFilter::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        r.connect(3, 0, 10, 2);
        tap = r.tap(10);
        r.send(10, UgEvent::makeInt(UgEvent::filterMode, 3));
    }

    Rig r{48000.0f};
    float hz = 0.0f;
    Feed* input = nullptr;
    Feed* depth = nullptr;
    UGGenFilter* filter = nullptr;
    rig::Tap* tap = nullptr;
};

TEST_F(Notch, atDepthZeroPassesTheInput)
{
    r.run(1024);

    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_NEAR(tap->samples()[i], input->samples[i], 1.0e-6f) << i;
}

TEST_F(Notch, atDepthOneRemovesASineAtItsCutoff)
{
    depth->value = 1.0f;
    r.run(4096);

    EXPECT_LT(peakOf(tap->samples(), 16), 1.0e-3f);
}

TEST_F(Notch, startsFromZeroStateAfterATypeEvent)
{
    depth->value = 1.0f;
    r.run(300);
    tap->clear();
    r.send(10, UgEvent::makeInt(UgEvent::filterMode, 3));
    r.run(1);
    // The event repeats the mode already set and must still clear the memory. With both stored
    // samples at zero, the a0 term and the two 1.0e-8 offsets remain. Input sample 300 is next
    // because 0 to 299 were used up before the event.
    const auto c = filter->getCoefficients();

    EXPECT_FLOAT_EQ(tap->samples()[0], c.a0 * (input->samples[300] + 1.0e-8f) + 1.0e-8f);
}

TEST_F(Notch, ringsOutForOneChunkAfterItsInputFallsSilent)
{
    r.run(256);
    // The notch remembers two inputs, which die out within one chunk, so chunk 1 is still
    // processed and chunk 2 is silent. The four-pole filter above needs one chunk more.
    input->kind = Feed::Kind::silent;
    r.run(512);
    const auto& flags = tap->chunkFlags();

    EXPECT_FALSE(flags[1].silent);
    EXPECT_TRUE(flags[2].silent);
}

TEST(FourPoleCascade, withSteadyControlsEachModeGivesItsCascadeBitForBitFromConstantsOrABlockSignal)
{
    struct Case
    {
        const char* what;
        int mode;
        int tap; // 0 low, 1 high, 2 band
    };
    // Mode 5 is no mode: the high-pass taps of the mode before it stay.
    const Case cases[] = {{"low-pass", 0, 0}, {"high-pass", 1, 1}, {"band-pass", 2, 2}, {"unknown", 5, 1}};

    for (const auto& c : cases)
    {
        for (bool blockControls : {false, true})
        {
            Rig r(48000.0f);
            auto* input = r.feed(1, Feed::Kind::block, sine(440.0f, 48000.0f, 1000));
            // A block signal holding one value is read at control rate, in runs between the reads.
            const auto kind = blockControls ? Feed::Kind::block : Feed::Kind::constant;
            // The value serves the constant kind and the tail serves the block kind, whose sample
            // list is empty; set alike, both give the filter the same steady number.
            auto* cutoff = r.feed(2, kind, {}, pitchFor(1500.0f));
            cutoff->tail = pitchFor(1500.0f);
            auto* resonance = r.feed(3, kind, {}, 0.7f);
            resonance->tail = 0.7f;
            auto* f = r.add<UGDLFilter>(UGDLFilter::typeId, 10);
            r.connect(1, 0, 10, 0);
            r.connect(2, 0, 10, 1);
            r.connect(3, 0, 10, 2);
            auto* tap = r.tap(10);

            if (c.mode == 5)
                r.send(10, UgEvent::makeInt(UgEvent::filterMode, 1));

            r.send(10, UgEvent::makeInt(UgEvent::filterMode, c.mode));
            // Slices of 100 end the filter's blocks at odd places: the state must carry over each time.
            r.run(1000, 100);
            const auto k = f->getCoefficients();

            float l1 = 0, b1 = 0, h1 = 0, p1 = 0, l2 = 0, b2 = 0, h2 = 0, p2 = 0;
            for (std::size_t i = 0; i < 1000; ++i)
            {
                const float x = input->samples[i];
                // The order is high, band, low, and later lines use the values just computed.
                // Float addition is not associative, so regrouping a sum here could break the
                // exact comparison. The small offsets enter in the first stage but not in the
                // second.
                h1 = x + p1 - (l1 + k.k1 * b1) + 1.0e-8f;
                b1 = b1 + k.g1 * h1 + 1.0e-8f;
                l1 = l1 + k.g1 * b1;
                p1 = x;
                const float v = c.tap == 0 ? l1 : (c.tap == 1 ? h1 : b1);
                h2 = v + p2 - (l2 + k.k2 * b2);
                b2 = b2 + k.g2 * h2;
                l2 = l2 + k.g2 * b2;
                p2 = v;
                const float y = (c.tap == 0 ? l2 : (c.tap == 1 ? h2 : b2)) * k.gain;
                ASSERT_EQ(tap->samples()[i], y) << c.what << (blockControls ? " block " : " constant ") << i;
            }
        }
    }
}

TEST(LightFilter, withSteadyControlsEachModeGivesItsRecurrenceBitForBitAcrossBlocks)
{
    struct Case
    {
        const char* what;
        int mode;
        bool notch;
    };
    const Case cases[] = {{"low-pass", 0, false}, {"high-pass", 1, false}, {"notch", 3, true}};

    for (const auto& c : cases)
        for (bool blockControls : {false, true})
        {
            Rig r(48000.0f);
            auto* input = r.feed(1, Feed::Kind::block, sine(440.0f, 48000.0f, 1000));
            // A block signal holding one value is read at control rate, in runs between the reads.
            const auto kind = blockControls ? Feed::Kind::block : Feed::Kind::constant;
            r.feed(2, kind, {}, pitchFor(1000.0f))->tail = pitchFor(1000.0f);
            r.feed(3, kind, {}, 0.6f)->tail = 0.6f;
            auto* f = r.add<UGGenFilter>(UGGenFilter::typeId, 10);
            r.connect(1, 0, 10, 0);
            r.connect(2, 0, 10, 1);
            r.connect(3, 0, 10, 2);
            auto* tap = r.tap(10);
            r.send(10, UgEvent::makeInt(UgEvent::filterMode, c.mode));
            // Slices of 100 end the filter's blocks at odd places: the state must carry over each time.
            r.run(1000, 100);
            const auto k = f->getCoefficients();

            // z1 holds the last input. z2 holds the last output for the first-order modes and the
            // input before last for the notch, so the notch has no feedback.
            float z1 = 0.0f, z2 = 0.0f;
            for (std::size_t i = 0; i < 1000; ++i)
            {
                const float x = input->samples[i] + 1.0e-8f;
                const float y = k.a0 * x + k.a1 * z1 + k.a2 * z2 + 1.0e-8f;
                // z2 must take the old z1 before the next line overwrites it. z1 keeps the input
                // with its offset already added.
                z2 = c.notch ? z1 : y;
                z1 = x;
                ASSERT_EQ(tap->samples()[i], y) << c.what << (blockControls ? " block " : " constant ") << i;
            }
        }
}

TEST(LightFilter, aTypeOfTwoAfterLowPassKeepsTheFirstOrderFilterAsAHighPass)
{
    Rig r(48000.0f);
    r.constant(1, 1.0f);
    r.constant(2, pitchFor(1000.0f));
    auto* f = r.add<UGGenFilter>(UGGenFilter::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.connect(2, 0, 10, 1);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeInt(UgEvent::filterMode, 2));
    r.run(4096);
    // Opposite a0 and a1 cancel for a constant input, so the steady 1.0 must decay to zero,
    // whereas a low-pass would settle at 1.
    const auto c = f->getCoefficients();

    EXPECT_FLOAT_EQ(c.a0, -c.a1);
    EXPECT_NEAR(tap->samples().back(), 0.0f, 1.0e-3f);
}

TEST(FilterControls, anAudioRateCutoffGivesInBlocksWhatItGivesSampleBySampleInsideAFeedbackLoop)
{
    // Inside the loop (signal = input + the filter's own output) every sample runs the per-sample
    // control path; outside it, the same samples run the block path, whatever the slices.
    struct Case
    {
        const char* what;
        int type;
        int mode;
    };
    const Case cases[] = {
        {"low-pass", UGGenFilter::typeId, 0},      {"high-pass", UGGenFilter::typeId, 1},
        {"notch", UGGenFilter::typeId, 3},         {"four-pole low", UGDLFilter::typeId, 0},
        {"four-pole high", UGDLFilter::typeId, 1}, {"four-pole band", UGDLFilter::typeId, 2}};
    constexpr int n = 900;
    std::vector<float> cutoff, second;

    // The sweep climbs 9 Hz a sample from 300 to 4791 Hz, then drops to 800 Hz at sample 500. The
    // second control swings between 0.05 and 0.95 and so stays below the resonance limit of 0.98.
    for (int i = 0; i < n; ++i)
    {
        // Sweeps that move every sample, with a jump the slew has to follow.
        cutoff.push_back(i < 500 ? pitchFor(300.0f + 9.0f * static_cast<float>(i)) : pitchFor(800.0f));
        second.push_back(0.5f + 0.45f * std::sin(static_cast<float>(i) * 0.05f));
    }

    for (const auto& c : cases)
    {
        // Feed 1 and the filter's output meet in the adder, and the sum goes back into the filter.
        // The tap records the filter as pair 0 and the adder as pair 1, which the second rig
        // replays.
        Rig loop(48000.0f);
        loop.feed(1, Feed::Kind::audioRate, sine(440.0f, 48000.0f, n));
        loop.feed(2, Feed::Kind::audioRate, cutoff);
        loop.feed(3, Feed::Kind::audioRate, second);
        auto* inLoop = loop.add(c.type, 10);
        loop.add(UG2Add::typeId, 20);
        loop.connect(1, 0, 20, 0);
        loop.connect(10, 0, 20, 1);
        loop.connect(20, 0, 10, 0);
        loop.connect(2, 0, 10, 1);
        loop.connect(3, 0, 10, 2);
        auto* loopTap = loop.tap(10, 0, 20, 0);
        loop.send(10, UgEvent::makeInt(UgEvent::filterMode, c.mode));
        loop.run(n);
        ASSERT_TRUE(inLoop->isInFeedbackLoop()) << c.what;

        // Ahead of the adder, the filter reads the adder's sample before (0 before the first).
        std::vector<float> signalRead = loopTap->samples(1);

        // A zero in front and the last value dropped keep the length at n. Without the shift the
        // second rig would read the sums one sample early.
        if (inLoop->getOrderIndex() < loop.get(20)->getOrderIndex())
        {
            signalRead.insert(signalRead.begin(), 0.0f);
            signalRead.pop_back();
        }

        // 900 samples make three blocks of 256 and a rest of 132, while 37 spreads the block ends
        // all over the signal. Both must match the loop bit for bit.
        for (int slice : {256, 37})
        {
            Rig plain(48000.0f);
            plain.feed(1, Feed::Kind::audioRate, signalRead);
            plain.feed(2, Feed::Kind::audioRate, cutoff);
            plain.feed(3, Feed::Kind::audioRate, second);
            auto* outside = plain.add(c.type, 10);
            plain.connect(1, 0, 10, 0);
            plain.connect(2, 0, 10, 1);
            plain.connect(3, 0, 10, 2);
            auto* plainTap = plain.tap(10);
            plain.send(10, UgEvent::makeInt(UgEvent::filterMode, c.mode));
            plain.run(n, slice);
            ASSERT_FALSE(outside->isInFeedbackLoop());

            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(loopTap->samples(0)[i], plainTap->samples(0)[i])
                    << c.what << " slices of " << slice << " " << i;
        }
    }
}

} // namespace
