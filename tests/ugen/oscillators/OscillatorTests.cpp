/*
 * Tests the phasors, the LFO that shapes a phase, and the band-limited oscillator. Feeds give the
 * frequency, pitch or phase, the unit under test is node 10, and a tap records its outlets while
 * run moves time on. Where the engine's pitch function is replaced by pitchIsHz, a pitch input
 * means Hz and expected increments are plain quotients. Exact output is checked by repeating the
 * phase sum by hand, aliasing by a transform over a length that holds a whole number of periods.
 */
#include "LibraryRig.h"

#include "ugen/oscillators/UGLFO.h"
#include "ugen/oscillators/UGPhasorHz.h"
#include "ugen/oscillators/UGPhasorTempo.h"
#include "ugen/oscillators/UGPhasorTuned.h"
#include "ugen/oscillators/UGSuperOsc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>

namespace
{
using rig::Feed;
using rig::pitchIsHz;
using rig::Rig;

constexpr double twoPi = 6.283185307179586;

//==============================================================================
TEST(PhasorHz, runsZeroPointThreePointSixPointNineThenContinuesFromPointTwo)
{
    Rig r(48000.0f);
    // 0.3 times the rate makes the increment 0.3. The step 0.9 + 0.3 = 1.2 wraps to 0.2, not to 0:
    // dropping the part beyond 1 would make the period 4 samples instead of 3.33.
    r.constant(1, 0.3f * 48000.0f);
    r.add(UGPhasorHz::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10, 0, 10, 1);
    r.run(256);
    const auto& s = tap->samples();

    const float expected[] = {0.0f, 0.3f, 0.6f, 0.9f, 0.2f, 0.5f, 0.8f, 0.1f};

    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(s[static_cast<std::size_t>(i)], expected[i], 1.0e-5f) << i;

    EXPECT_TRUE(tap->lastFlags(1).constant);
    EXPECT_NEAR(tap->samples(1)[0], 0.3f, 1.0e-6f);
}

TEST(PhasorHz, aNegativeFrequencyRunsLikeItsMagnitudeAndHalfTheRateAlternates)
{
    std::vector<float> ramps[3];
    // 30000 Hz would need an increment of 0.625 at this rate; held at 0.5, the ramp alternates
    // between 0 and 0.5.
    const float frequencies[] = {440.0f, -440.0f, 30000.0f};

    for (int k = 0; k < 3; ++k)
    {
        Rig r(48000.0f);
        r.constant(1, frequencies[k]);
        r.add(UGPhasorHz::typeId, 10);
        r.connect(1, 0, 10, 0);
        auto* tap = r.tap(10);
        r.run(600);
        ramps[k] = tap->samples();
    }

    EXPECT_EQ(ramps[0], ramps[1]);
    EXPECT_EQ(ramps[2][0], 0.0f);
    EXPECT_EQ(ramps[2][1], 0.5f);
    EXPECT_EQ(ramps[2][2], 0.0f);
}

TEST(PhasorHz, ignoresFrequencyChangesOfAtMost0point00004Hz)
{
    Rig r(48000.0f);
    auto* f = r.constant(1, 1000.0f);
    auto* phasor = r.add<UGPhasorHz>(UGPhasorHz::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.tap(10);
    r.run(16);
    const float before = phasor->getIncrement();

    f->value = 1000.00003f;
    r.run(16);
    EXPECT_EQ(phasor->getIncrement(), before);

    f->value = 1000.0002f;
    r.run(16);
    EXPECT_NE(phasor->getIncrement(), before);
}

TEST(PhasorHz, atZeroHertzHoldsItsPhase)
{
    Rig r(48000.0f);
    r.constant(1, 0.0f);
    r.add(UGPhasorHz::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10, 0, 10, 1);
    r.run(300);

    EXPECT_EQ(std::count(tap->samples().begin(), tap->samples().end(), 0.0f), 300);
    EXPECT_EQ(tap->samples(1)[0], 0.0f);
}

TEST(PhasorTuned, restartsAtEveryWrapOfItsMasterAndNeverWithoutOne)
{
    Rig r(48000.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 480.0f);
    r.constant(2, 1234.0f);
    r.add(UGPhasorHz::typeId, 5);
    r.connect(1, 0, 5, 0);
    r.add<UGPhasorTuned>(UGPhasorTuned::typeId, 10);
    r.connect(2, 0, 10, 0);
    r.connect(5, 0, 10, 1);
    auto* tap = r.tap(10, 0, 5, 0);
    r.run(1024);
    const auto& slave = tap->samples(0);
    const auto& master = tap->samples(1);

    for (std::size_t i = 1; i < slave.size(); ++i)
    {
        // A rising ramp falls where it wraps, so a smaller value marks the wrap. The slave takes
        // over the master's phase as it is, without scaling it to its own frequency, so the values
        // must be equal.
        if (master[i] < master[i - 1])
        {
            ASSERT_EQ(slave[i], master[i]) << i;
        }
    }

    // Without a master the ramp begins at 0.5 and moves on by 1234 / 48000 = 0.0257.
    Rig alone(48000.0f);
    alone.engine.setExp2Function(&pitchIsHz);
    alone.constant(2, 1234.0f);
    alone.add(UGPhasorTuned::typeId, 10);
    alone.connect(2, 0, 10, 0);
    auto* t = alone.tap(10);
    alone.run(64);
    EXPECT_EQ(t->samples()[0], 0.5f);
    EXPECT_NEAR(t->samples()[1], 0.5f + 1234.0f / 48000.0f, 1.0e-6f);
}

TEST(PhasorTempo, snapsToTheSongPositionWhenTheTransportStarts)
{
    struct Case
    {
        int numerator, denominator;
        double position;
        float expectedPhase;
    };

    // A length of 1/4 is one quarter note, so position 2.5 lies at phase 0.5. A length of 3/4 is
    // three quarter notes: 4.5 / 3 = 1.5, again phase 0.5.
    for (auto c : {Case{1, 4, 2.5, 0.5f}, Case{3, 4, 4.5, 0.5f}})
    {
        Rig r(48000.0f);
        auto* phasor = r.add<UGPhasorTempo>(UGPhasorTempo::typeId, 10);
        auto* tap = r.tap(10, 0, 10, 1);
        r.send(10, UgEvent::makeInt(UgEvent::lengthNumerator, c.numerator));
        r.send(10, UgEvent::makeInt(UgEvent::lengthDenominator, c.denominator));
        r.run(256);
        tap->clear();

        // At 120 beats a minute a quarter note lasts 0.5 s, 24000 samples at 48 kHz, and one cycle
        // lasts numerator times that.
        r.engine.setTempo(120.0f);
        r.engine.setPpqPosition(c.position);
        r.engine.setTransportState(true, false);
        r.run(2);

        EXPECT_NEAR(tap->samples()[0], c.expectedPhase, 1.0e-6f) << c.numerator;
        EXPECT_NEAR(phasor->getIncrement(), 1.0 / (24000.0 * c.numerator), 1.0e-12);
    }
}

TEST(PhasorTempo, freeRunsInModeZeroButFollowsAJumpInFollowMode)
{
    for (int mode : {0, 1})
    {
        Rig r(48000.0f);
        r.add(UGPhasorTempo::typeId, 10);
        auto* tap = r.tap(10);
        r.send(10, UgEvent::makeInt(UgEvent::syncMode, mode));
        r.engine.setTransportState(true, false);
        r.run(256);
        // The jump to 10.25 asks for phase 0.25. Mode 0 pays it no attention and carries on from
        // its 256 samples, 256 / 24000 = 0.0107.
        r.engine.setPpqPosition(10.25);
        tap->clear();
        r.run(1);

        if (mode == 0)
            EXPECT_NEAR(tap->samples()[0], 256.0f / 24000.0f, 1.0e-6f);
        else
            EXPECT_NEAR(tap->samples()[0], 0.25f, 1.0e-6f);
    }
}

//==============================================================================
TEST(Lfo, shapesAPhaseIntoItsWaves)
{
    struct Case
    {
        int shape;
        std::vector<float> phases, expected;
    };

    // In shape 1 at phase 0.125 the angle is -0.75 pi: the linear term gives -3, the squared one
    // +2.25, and the sign change turns -0.75 into 0.75. A true sine would give 0.707, so the test
    // pins the approximation itself.
    const Case cases[] = {
        {3, {0.0f, 0.25f, 0.5f, 0.75f}, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {1, {0.0f, 0.25f, 0.5f, 0.75f}, {0.0f, 1.0f, 0.0f, -1.0f}},
        {1,
         {0.125f},
         {-(1.2732395f * (-0.75f * 3.14159265f) -
            0.4052847f * (-0.75f * 3.14159265f) * (0.75f * 3.14159265f))}},
        {0, {0.5f, 0.5f}, {0.0f, 0.0f}},
    };

    for (const auto& c : cases)
    {
        Rig r;
        r.feed(1, Feed::Kind::block, c.phases);
        r.add(UGLFO::typeId, 10);
        r.connect(1, 0, 10, 0);
        auto* tap = r.tap(10);
        r.send(10, UgEvent::makeInt(UgEvent::waveform, c.shape));
        r.run(static_cast<int>(c.phases.size()));

        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(tap->samples()[i], c.expected[i], 1.0e-5f) << "shape " << c.shape << " sample " << i;
    }
}

TEST(Lfo, smoothedSquareApproachesItsLevelByAFifthOfTheDistancePerSample)
{
    Rig r;
    // Phase 0.7 stays on one side of the square, so the output heads for a single level and just
    // the smoothing shows.
    r.constant(1, 0.7f);
    r.add(UGLFO::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeInt(UgEvent::waveform, 4));
    r.send(10, UgEvent::makeInt(UgEvent::waveform, 2));
    r.run(5, 1);

    // The output climbs from 0 towards 1: 0.2, then 0.2 + 0.2 * 0.8 = 0.36, and about 0.672 at the
    // fifth sample.
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(tap->samples()[static_cast<std::size_t>(k - 1)],
                    1.0f - std::pow(0.8f, static_cast<float>(k)), 1.0e-6f);

    EXPECT_TRUE(tap->lastFlags().constant);
}

TEST(Lfo, anUnconnectedPhaseGivesSilence)
{
    Rig r;
    r.add(UGLFO::typeId, 10);
    auto* tap = r.tap(10);
    r.run(16);

    EXPECT_TRUE(tap->lastFlags().silent);
}

//==============================================================================
TEST(BandLimitedOscillator, sinePolynomialStaysWithin2e5OfTheExactSine)
{
    double worst = 0.0;

    for (int i = 0; i < 100000; ++i)
    {
        const float p = static_cast<float>(i) / 100000.0f;
        worst = std::max(worst, std::abs(UGSuperOsc::sineOf(p) - std::sin(twoPi * p)));
    }

    EXPECT_LT(worst, 2.0e-5);
}

TEST(BandLimitedOscillator, sineOutputIsTheExactSineOfItsPhaseWithoutDelay)
{
    Rig r(44100.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 997.0f);
    auto* osc = r.add<UGSuperOsc>(UGSuperOsc::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeInt(UgEvent::waveform, 1));
    r.run(4096);

    // The phase is summed in float with the oscillator's own increment, so it picks up the same
    // rounding and the comparison is about the sine alone. Sample 0 belongs to phase 0, which is
    // what rules out a delay.
    float phase = 0.0f;
    const float inc = osc->getIncrement();

    for (std::size_t i = 0; i < 4096; ++i)
    {
        ASSERT_NEAR(tap->samples()[i], std::sin(twoPi * phase), 2.0e-5) << i;
        phase += inc;

        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}

TEST(BandLimitedOscillator, aFreeSineGivesThePolynomialOfItsPhaseAndItsWrapTimesBitForBit)
{
    Rig r(44100.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 3001.0f);
    auto* osc = r.add<UGSuperOsc>(UGSuperOsc::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10, 0, 10, 1);
    r.send(10, UgEvent::makeInt(UgEvent::waveform, 1));
    // Slices of 37 leave remainders after every group of samples that the polynomial runs over.
    r.run(1000, 37);

    float phase = 0.0f;
    const float inc = osc->getIncrement();
    int wraps = 0;

    for (std::size_t i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(tap->samples(0)[i], UGSuperOsc::sineOf(phase)) << i;
        phase += inc;
        // The sample is taken at the phase before the step, the sync value from the phase after
        // it, so a wrap is reported on the sample whose step crosses 1.
        float syncOut = 0.0f;

        if (phase >= 1.0f)
        {
            phase -= 1.0f;
            syncOut = phase / inc + UGSuperOsc::syncOffset;
            ++wraps;
        }

        ASSERT_EQ(tap->samples(1)[i], syncOut) << i;
    }

    EXPECT_GT(wraps, 60);
    EXPECT_EQ(osc->getPhase(), phase);
}

/** Magnitudes of bins 0 .. n/2 of a plain transform. */
std::vector<double> spectrum(const std::vector<float>& x)
{
    // A direct transform takes any length, so a test can choose one that puts its partials on bins
    // and needs no window. The cost grows with n squared: 8820 samples mean about 39 million
    // products. The magnitudes are not scaled, so use them as ratios.
    const auto n = x.size();
    std::vector<std::complex<double>> twiddle(n);

    for (std::size_t k = 0; k < n; ++k)
        twiddle[k] = std::polar(1.0, -twoPi * static_cast<double>(k) / static_cast<double>(n));

    std::vector<double> magnitude(n / 2 + 1);

    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;

        // index stands for k * t modulo n, built up by adding k, so the n precomputed factors are
        // enough for all bins.
        for (std::size_t t = 0, index = 0; t < n; ++t, index = (index + k) % n)
            sum += static_cast<double>(x[t]) * twiddle[index];

        magnitude[k] = std::abs(sum);
    }

    return magnitude;
}

/** The strongest bin that is not a harmonic of the fundamental bin, in dB below the fundamental. */
double strongestAliasDb(const std::vector<double>& m, std::size_t fundamentalBin)
{
    // Bin 0, a constant offset, is left out. The result is negative when the alias is weaker than
    // the fundamental, so lower is better; fundamentalBin must not be 0.
    double alias = 0.0;

    for (std::size_t k = 1; k < m.size(); ++k)
        if (k % fundamentalBin != 0)
            alias = std::max(alias, m[k]);

    return 20.0 * std::log10(alias / m[fundamentalBin]);
}

TEST(BandLimitedOscillator, sawAt5kHzKeepsItsAliasesFarBelowTheFundamental)
{
    // 8820 samples at 44.1 kHz hold exactly 1000 periods of 5 kHz: every partial and alias falls on a bin.
    constexpr int n = 8820;
    Rig r(44100.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 5000.0f);
    r.add(UGSuperOsc::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.run(1000 + n);
    const std::vector<float> cut(tap->samples().begin() + 1000, tap->samples().end());

    // Sampling 1 - 2 * phase directly lets partials fold back: the fifth, at 25 kHz, lands on 19.1
    // kHz, bin 3820, which is no multiple of 1000 and so counts as an alias.
    std::vector<float> naive(n);

    for (int i = 0; i < n; ++i)
        naive[static_cast<std::size_t>(i)] =
            1.0f - 2.0f * static_cast<float>(std::fmod(i * 5000.0 / 44100.0, 1.0));

    const double bandLimited = strongestAliasDb(spectrum(cut), 1000);
    const double plain = strongestAliasDb(spectrum(naive), 1000);
    std::printf("[ saw 5 kHz ] strongest aliased partial: %.1f dB (plain saw %.1f dB)\n", bandLimited, plain);

    // What the tables achieve (-93.1 dB), with a little room.
    EXPECT_LT(bandLimited, -90.0);
    // The second bound ties the result to the plain saw, so a measuring error that lowers both
    // figures alike does not pass.
    EXPECT_LT(bandLimited, plain - 30.0);
}

const char* waveformName(int waveform)
{
    static const char* names[] = {"sawtooth", "sine", "pulse", "triangle"};
    return names[waveform];
}

TEST(BandLimitedOscillator, aHardSyncRestartJumpIsBandLimitedLikeAnyOtherEdge)
{
    // 8820 samples hold exactly 500 master periods of 2500 Hz: the synced wave repeats with the
    // master, so everything that is not a multiple of bin 500 is aliasing.
    constexpr int n = 8820;
    // 2.37 slave cycles fit in one master period, so the restart cuts the slave off partway and
    // makes a jump besides the slave's normal edges.
    constexpr float master = 2500.0f, slave = 2500.0f * 2.37f;
    struct Case
    {
        int waveform;
        double atMost;
    };

    // What the tables achieve against the master's fundamental (sawtooth -49.2, pulse -57.1, triangle
    // -50.5 dB), with a little room.
    for (auto c : {Case{0, -46.0}, Case{2, -54.0}, Case{3, -48.0}})
    {
        Rig r(44100.0f);
        r.engine.setExp2Function(&pitchIsHz);
        r.constant(1, master);
        r.constant(2, slave);
        r.constant(3, 0.5f);
        r.add(UGSuperOsc::typeId, 5);
        r.add(UGSuperOsc::typeId, 10);
        r.send(10, UgEvent::makeInt(UgEvent::waveform, c.waveform));
        r.connect(1, 0, 5, 0);
        r.connect(2, 0, 10, 0);
        r.connect(5, 1, 10, 1);
        r.connect(3, 0, 10, 2);
        auto* tap = r.tap(10);
        r.run(1000 + n);
        const std::vector<float> cut(tap->samples().begin() + 1000, tap->samples().end());

        // The same synced wave drawn without corrections.
        std::vector<float> naive(n);
        double pm = 0.0, ps = 0.0;
        const double im = master / 44100.0, is = slave / 44100.0;

        for (std::size_t i = 0; i < naive.size(); ++i)
        {
            pm += im;
            ps += is;

            if (pm >= 1.0)
            {
                pm -= 1.0;
                // pm / im is the part of a sample since the master's wrap, and the slave covers it
                // at its own increment. Restarting at 0 instead would shift the restarts by
                // fractions of a sample and add aliases that come from the timing, not from the
                // missing corrections.
                ps = is * pm / im;
            }

            ps -= std::floor(ps);
            const double p = ps;
            naive[i] = static_cast<float>(c.waveform == 0   ? 1.0 - 2.0 * p
                                          : c.waveform == 2 ? (p < 0.5 ? 1.0 : -1.0)
                                                            : (p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p));
        }

        const double bandLimited = strongestAliasDb(spectrum(cut), 500);
        const double plain = strongestAliasDb(spectrum(naive), 500);
        std::printf("[ synced %s ] strongest aliased partial: %.1f dB (uncorrected %.1f dB)\n",
                    waveformName(c.waveform), bandLimited, plain);

        EXPECT_LT(bandLimited, c.atMost) << waveformName(c.waveform);
        EXPECT_LT(bandLimited, plain - 20.0) << waveformName(c.waveform);
    }
}

TEST(BandLimitedOscillator, sawAfterARestartStartsNearZeroFallsAndJumpsOncePerCycle)
{
    Rig r(44100.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 441.0f);
    r.add(UGSuperOsc::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10, 0, 10, 1);
    r.run(1000);
    const auto& s = tap->samples(0);
    const auto& sync = tap->samples(1);

    // The output runs 4 samples behind the phase, so the first ones hold no wave yet. After that
    // the saw falls by 0.02 a sample, 2 over a cycle of 100 samples.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s[static_cast<std::size_t>(i)], 0.0f, 0.05f) << i;

    EXPECT_LT(s[40], -0.5f);
    int wraps = 0;

    for (std::size_t i = 0; i < sync.size(); ++i)
    {
        if (sync[i] != 0.0f)
        {
            ++wraps;
            EXPECT_TRUE(sync[i] > 0.0f && sync[i] <= 1.0f) << i;
            // The jump shows 4 samples later, from the bottom to the top.
            EXPECT_LT(s[i + 2], -0.7f);
            EXPECT_GT(s[i + 5], 0.7f);
        }
    }

    EXPECT_EQ(wraps, 10);
}

TEST(BandLimitedOscillator, readsABlockPitchOncePerGroupOf24SamplesAndAnAudioRatePitchAtEverySample)
{
    for (auto kind : {Feed::Kind::block, Feed::Kind::audioRate})
    {
        std::vector<float> pitches(64);

        for (std::size_t i = 0; i < pitches.size(); ++i)
            pitches[i] = 1000.0f + static_cast<float>(i);

        Rig r(44100.0f);
        r.engine.setExp2Function(&pitchIsHz);
        r.feed(1, kind, pitches);
        auto* osc = r.add<UGSuperOsc>(UGSuperOsc::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.tap(10);
        r.run(30);

        // Block reads fall at samples 0 and 24, so after 30 samples the last pitch read is that of
        // sample 24; an audio-rate pitch has been read up to sample 29.
        const float read = kind == Feed::Kind::block ? 1024.0f : 1029.0f;
        EXPECT_FLOAT_EQ(osc->getIncrement(), read / 44100.0f);
    }
}

TEST(BandLimitedOscillator, aWaveformChangeRestartsTheNewWaveAfterTheOldOnesLastSamples)
{
    Rig r(44100.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 441.0f);
    r.constant(2, 0.5f);
    auto* osc = r.add<UGSuperOsc>(UGSuperOsc::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.connect(2, 0, 10, 2);
    auto* tap = r.tap(10);
    r.run(30);
    tap->clear();

    // Because of the output delay the last saw samples are still to come out, and the restart must
    // let them through before the pulse appears.
    r.send(10, UgEvent::makeInt(UgEvent::waveform, 2));
    r.run(30);
    const auto& s = tap->samples();

    // The saw was falling through -0.6; the pulse starts high, 4 samples on.
    EXPECT_LT(s[0], -0.5f);
    EXPECT_GT(s[8], 0.8f);
    // The phase counts from the change, not from where the saw was: 30 steps of 0.01 less one
    // increment make 0.29.
    EXPECT_NEAR(osc->getPhase(), 30.0f * 0.01f - 0.01f, 1.0e-5f);
}

TEST(BandLimitedOscillator, pulseWidthsOutsideTheCycleAreMirroredAtOneIncrement)
{
    // The width is mirrored at inc or 1 - inc: 0 becomes 2 * 0.01 - 0 = 0.02, and 1.2 becomes 2 *
    // 0.99 - 1.2 = 0.78. In between it stays as given.
    const float inc = 0.01f;
    EXPECT_NEAR(UGSuperOsc::foldWidth(0.0f, inc), 2.0f * inc, 1.0e-6f);
    EXPECT_NEAR(UGSuperOsc::foldWidth(1.2f, inc), 0.8f - 2.0f * inc, 1.0e-6f);
    EXPECT_FLOAT_EQ(UGSuperOsc::foldWidth(0.3f, inc), 0.3f);
}

TEST(BandLimitedOscillator, aSquareWaveSpendsHalfItsCycleHighAndHalfLow)
{
    Rig r(44100.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 441.0f);
    r.constant(2, 0.5f);
    r.add(UGSuperOsc::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.connect(2, 0, 10, 2);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeInt(UgEvent::waveform, 2));
    r.run(1100);
    const auto& s = tap->samples();
    // Skipping the first 100 samples leaves ten cycles of 100, so 500 samples should be high. The
    // margin of 12 allows about one sample a cycle for where the edges fall.
    const auto high = std::count_if(s.begin() + 100, s.begin() + 1100, [](float x) { return x > 0.0f; });

    EXPECT_NEAR(static_cast<double>(high), 500.0, 12.0);
    // The band-limited edge overshoots by the step's ringing (18 % of the jump), no more.
    const float peak = *std::max_element(s.begin() + 100, s.end());
    // A jump from -1 to 1 is 2 high, so 18 % of it puts the peak near 1.36. A peak above 1 shows
    // that the edge rings as a band-limited one does.
    EXPECT_GT(peak, 1.0f);
    EXPECT_LT(peak, 1.4f);
}

TEST(BandLimitedOscillator, aSlaveRestartsAtEachMasterWrapAndPassesItsSyncValueOn)
{
    Rig r(44100.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 300.0f);
    r.constant(2, 1000.0f);
    r.add(UGSuperOsc::typeId, 5);
    r.connect(1, 0, 5, 0);
    auto* slave = r.add<UGSuperOsc>(UGSuperOsc::typeId, 10);
    r.connect(2, 0, 10, 0);
    r.connect(5, 1, 10, 1);
    auto* tap = r.tap(5, 1, 10, 1);
    r.run(2048);
    const auto& master = tap->samples(0);
    const auto& passed = tap->samples(1);
    int syncs = 0;

    for (std::size_t i = 0; i < master.size(); ++i)
    {
        if (master[i] != 0.0f)
        {
            ++syncs;
            ASSERT_EQ(passed[i], master[i]) << i;
        }
    }

    EXPECT_GT(syncs, 10);
    EXPECT_LT(slave->getPhase(), 1.0f);
}

TEST(BandLimitedOscillator, limitsItsIncrementTo0point5And0point00001)
{
    // 40000 Hz would give 0.907 and 0.01 Hz about 0.00000023, both outside the limits. The lower
    // limit equals 0.441 Hz at this rate and keeps the increment above 0, which matters because
    // the sync value divides by it.
    for (auto [hz, expected] : {std::pair{40000.0f, 0.5f}, std::pair{0.01f, 0.00001f}})
    {
        Rig r(44100.0f);
        r.engine.setExp2Function(&pitchIsHz);
        r.constant(1, hz);
        auto* osc = r.add<UGSuperOsc>(UGSuperOsc::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.tap(10);
        r.run(64);

        EXPECT_EQ(osc->getIncrement(), expected) << hz;
    }
}

} // namespace
