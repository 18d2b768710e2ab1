/*
 * Renders three phasor units through a small test rig and compares their output, sample by sample,
 * with a ramp worked out independently. The Hz and tuned phasors are checked against a float model
 * that first takes the sample's control value, is then compared, and only then advances, so a unit
 * must output its phase before adding the increment. Output 0 of a phasor is its phase and output
 * 1 its increment. The tempo phasor is checked against increments and phases computed in double
 * from note length, tempo and sample rate.
 */
#include "LibraryRig.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/oscillators/UGPhasorHz.h"
#include "ugen/oscillators/UGPhasorTempo.h"
#include "ugen/oscillators/UGPhasorTuned.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using rig::Feed;
using rig::pitchIsHz;
using rig::Rig;

/** The phasors' ramp written out plainly: a cached increment, a wrap by one subtraction. */
struct ModelRamp
{
    float phase;
    // When set, a negative control runs the ramp upwards at its absolute value; when clear, a
    // negative control gives a negative increment, which the wrap in advance() does not handle.
    bool magnitude;
    float inverseSampleRate;
    float increment = 0.0f;
    // Starts far from the controls used here, so the first call to follow() always computes an
    // increment.
    float lastControl = -100.0f;

    void follow(float control)
    {
        // The comparison is with the last value acted on, not with the previous sample, so a slow
        // drift adds up until it exceeds the threshold and is then followed.
        if (std::abs(lastControl - control) <= 0.00004f)
            return;

        lastControl = control;
        // The cap is half a cycle per sample: at 48000, a control of 24000 or more gives 0.5.
        increment = std::min(0.5f, (magnitude ? std::abs(control) : control) * inverseSampleRate);
    }

    void advance()
    {
        phase += increment;

        // One subtraction is enough: a phase below 1 plus at most 0.5 stays below 1.5.
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
};

std::vector<float> sweep(int n, float start, float step)
{
    std::vector<float> v(static_cast<std::size_t>(n));

    // Each value is computed from its index instead of by repeated addition, so rounding errors do
    // not build up along the sweep.
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = start + step * static_cast<float>(i);

    return v;
}

//==============================================================================
TEST(PhasorHz, aFrequencyThatMovesEverySampleDrivesTheRampSampleBySample)
{
    struct Case
    {
        const char* name;
        Feed::Kind kind;
        std::vector<float> hz;
        int sliceLength;
    };

    // The third sweep changes sign near sample 333, the fourth reaches the 0.5 cap around sample
    // 200. Near 1000 a float moves only in steps of about 0.00006, so the last sweep holds each
    // value for about two samples and then jumps by just more than the model's 0.00004 threshold.
    const Case cases[] = {
        {"block sweep", Feed::Kind::block, sweep(700, 200.0f, 13.7f), 256},
        {"audio-rate sweep", Feed::Kind::audioRate, sweep(700, 200.0f, 13.7f), 100},
        {"through zero", Feed::Kind::audioRate, sweep(700, -3000.0f, 9.0f), 256},
        {"past half the rate", Feed::Kind::block, sweep(700, 23000.0f, 5.0f), 77},
        {"tiny steps", Feed::Kind::audioRate, sweep(700, 1000.0f, 0.00003f), 256},
    };

    for (const auto& c : cases)
    {
        Rig r(48000.0f);
        r.feed(1, c.kind, c.hz);
        r.add(UGPhasorHz::typeId, 10);
        r.connect(1, 0, 10, 0);
        auto* tap = r.tap(10, 0, 10, 1);
        r.run(static_cast<int>(c.hz.size()), c.sliceLength);

        ModelRamp model{0.0f, true, 1.0f / 48000.0f};

        for (std::size_t i = 0; i < c.hz.size(); ++i)
        {
            model.follow(c.hz[i]);
            // This is a plain difference, not a distance around the cycle, so a wrap one sample
            // early or late fails. The increment below must match exactly because it comes from a
            // single float calculation, with no accumulated error.
            ASSERT_NEAR(tap->samples(0)[i], model.phase, 2.0e-6f) << c.name << " sample " << i;
            ASSERT_EQ(tap->samples(1)[i], model.increment) << c.name << " sample " << i;
            model.advance();
        }

        EXPECT_FALSE(tap->lastFlags(1).constant) << c.name;
        EXPECT_TRUE(tap->lastFlags(0).audioRate) << c.name;
    }
}

TEST(PhasorHz, aConstantFrequencyGivesTheRampOfTheSameFrequencyPlayedAtAudioRate)
{
    // At 44100 the first frequency gives 0.01 per sample, a cycle of 100 samples; the negative one
    // must behave like 1234.5.
    for (float hz : {441.0f, 4999.0f, -1234.5f, 17000.0f})
    {
        Rig constantRig(44100.0f), varyingRig(44100.0f);
        constantRig.constant(1, hz);
        varyingRig.feed(1, Feed::Kind::audioRate, std::vector<float>(1000, hz));

        for (auto* r : {&constantRig, &varyingRig})
        {
            r->add(UGPhasorHz::typeId, 10);
            r->connect(1, 0, 10, 0);
        }

        auto* constantTap = constantRig.tap(10, 0, 10, 1);
        auto* varyingTap = varyingRig.tap(10, 0, 10, 1);
        constantRig.run(1000, 200);
        varyingRig.run(1000, 200);

        EXPECT_TRUE(constantTap->lastFlags(1).constant) << hz;
        EXPECT_EQ(constantTap->samples(1)[999], varyingTap->samples(1)[999]) << hz;

        for (std::size_t i = 0; i < 1000; ++i)
        {
            // The constant form writes runs by multiplication, the varying one accumulates.
            const float a = constantTap->samples(0)[i], b = varyingTap->samples(0)[i];
            // Measures the distance around the cycle: 0.99999 and 0.00001 count as 0.00002 apart,
            // so the two forms may wrap on different samples when rounding puts them on either
            // side of 1.
            ASSERT_NEAR(std::min(std::abs(a - b), 1.0f - std::abs(a - b)), 0.0f, 5.0e-5f)
                << hz << " sample " << i;
        }
    }
}

//==============================================================================
TEST(PhasorTuned, followsItsPitchAndFallingSyncEdgesForEveryKindOfInput)
{
    struct Case
    {
        const char* name;
        Feed::Kind pitchKind, syncKind;
    };

    const Case cases[] = {
        {"constant pitch, unconnected sync", Feed::Kind::constant, Feed::Kind::silent},
        {"constant pitch, constant sync", Feed::Kind::constant, Feed::Kind::constant},
        {"constant pitch, block sync", Feed::Kind::constant, Feed::Kind::block},
        {"block pitch, audio-rate sync", Feed::Kind::block, Feed::Kind::audioRate},
        {"audio-rate pitch, block sync", Feed::Kind::audioRate, Feed::Kind::block},
        {"audio-rate pitch, constant sync", Feed::Kind::audioRate, Feed::Kind::constant},
    };

    constexpr int n = 800;
    const auto pitches = sweep(n, 300.0f, 3.1f);
    std::vector<float> syncs(n);

    // A sawtooth that falls about every 27 samples: sample 26 is 0.9646 and sample 27 is 0.0017,
    // so a restart has to land on the sync value and not on zero.
    for (int i = 0; i < n; ++i)
        syncs[static_cast<std::size_t>(i)] = static_cast<float>(std::fmod(i * 0.0371, 1.0));

    for (const auto& c : cases)
    {
        Rig r(48000.0f);
        // Makes the pitch input act as a frequency in Hz, which is how the model reads it.
        r.engine.setExp2Function(&pitchIsHz);
        r.feed(1, c.pitchKind, pitches, 700.0f);
        r.feed(2, c.syncKind, syncs, 0.25f);
        r.add(UGPhasorTuned::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        auto* tap = r.tap(10, 0, 10, 1);
        r.run(n, 160);

        const bool pitchConstant = c.pitchKind == Feed::Kind::constant;
        // A constant or unconnected sync has no falling edge, so the model must run through
        // without restarts in those cases.
        const bool syncVarying = c.syncKind == Feed::Kind::block || c.syncKind == Feed::Kind::audioRate;
        // The tuned phasor starts half way through its cycle. The first sync value is 0, which is
        // not below lastSync, so sample 0 still shows 0.5.
        ModelRamp model{0.5f, false, 1.0f / 48000.0f};
        float lastSync = 0.0f;

        for (std::size_t i = 0; i < n; ++i)
        {
            model.follow(pitchConstant ? 700.0f : pitches[i]);

            if (syncVarying)
            {
                // The restart comes before the comparison, so the sync value itself is the output
                // on the sample where the fall happens.
                if (lastSync > syncs[i])
                    model.phase = syncs[i];

                lastSync = syncs[i];
            }

            ASSERT_NEAR(tap->samples(0)[i], model.phase, 2.0e-6f) << c.name << " sample " << i;
            ASSERT_EQ(tap->samples(1)[i], model.increment) << c.name << " sample " << i;
            model.advance();
        }
    }
}

TEST(PhasorTuned, aSyncInputThatDropsOnlyBetweenConstantChunksNeverRestarts)
{
    Rig r(48000.0f);
    r.engine.setExp2Function(&pitchIsHz);
    r.constant(1, 480.0f);
    auto* sync = r.constant(2, 0.9f);
    r.add(UGPhasorTuned::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.connect(2, 0, 10, 1);
    auto* tap = r.tap(10);
    r.run(64);
    // The sync falls between two runs and is constant within each. At 0.01 per sample the ramp
    // stands at 0.14 on sample 64; a restart would show 0.1 there.
    sync->value = 0.1f;
    r.run(64);

    for (std::size_t i = 0; i < 128; ++i)
    {
        const float d = std::abs(tap->samples()[i] - std::fmod(0.5f + 0.01f * static_cast<float>(i), 1.0f));
        ASSERT_NEAR(std::min(d, 1.0f - d), 0.0f, 1.0e-5f) << i;
    }
}

TEST(PhasorTuned, insideAFeedbackLoopRendersWhatItRendersOutsideFromTheSameSamples)
{
    // The loop: the tuned phasor's sync is a master's phase plus the phasor's own increment.
    constexpr int n = 700;
    Rig loop(48000.0f);
    loop.engine.setExp2Function(&pitchIsHz);
    loop.constant(1, 1000.0f);
    loop.constant(2, 1230.0f);
    loop.add(UGPhasorHz::typeId, 5);
    loop.connect(1, 0, 5, 0);
    auto* inLoop = loop.add<UGPhasorTuned>(UGPhasorTuned::typeId, 10);
    loop.add(UG2Add::typeId, 20);
    loop.connect(5, 0, 20, 0);
    loop.connect(10, 1, 20, 1);
    loop.connect(2, 0, 10, 0);
    // Closes the loop: the adder reads the phasor's increment while the phasor reads the adder's
    // sum as its sync.
    loop.connect(20, 0, 10, 1);
    auto* loopTap = loop.tap(10, 0, 20, 0);
    loop.run(n);
    ASSERT_TRUE(inLoop->isInFeedbackLoop());

    Rig plain(48000.0f);
    plain.engine.setExp2Function(&pitchIsHz);
    plain.constant(2, 1230.0f);
    // Whichever of the two runs first reads the other one sample late.
    auto* adder = loop.get(20);
    std::vector<float> syncRead = loopTap->samples(1);

    // If the phasor runs first, it sees the adder's previous sample. Values a, b, c are then
    // replayed as 0, a, b, keeping the length at n.
    if (inLoop->getOrderIndex() < adder->getOrderIndex())
    {
        syncRead.insert(syncRead.begin(), 0.0f);
        syncRead.pop_back();
    }

    plain.feed(3, Feed::Kind::audioRate, syncRead);
    auto* outside = plain.add<UGPhasorTuned>(UGPhasorTuned::typeId, 10);
    plain.connect(2, 0, 10, 0);
    plain.connect(3, 0, 10, 1);
    auto* plainTap = plain.tap(10);
    plain.run(n);
    ASSERT_FALSE(outside->isInFeedbackLoop());

    int restarts = 0;

    for (std::size_t i = 0; i < n; ++i)
    {
        // Exact equality is required, since both phasors receive the same pitch and the same sync
        // samples.
        ASSERT_EQ(loopTap->samples(0)[i], plainTap->samples(0)[i]) << i;
        // Counts falls of the sync. The 1000 Hz master wraps every 48 samples, about 14 times in
        // 700, so the lower bound below proves that restarts really were exercised.
        restarts += i > 0 && loopTap->samples(1)[i] < loopTap->samples(1)[i - 1];
    }

    EXPECT_GE(restarts, 10);
}

//==============================================================================
TEST(PhasorTempo, itsIncrementIsOneCycleOfTheNoteLengthAtTheTempoAndRate)
{
    struct Case
    {
        int numerator, denominator;
        float bpm, sampleRate;
    };

    // The first case is one quarter note at 120 bpm, 24000 samples at 48000, so the increment is
    // 1/24000. The last lasts only 1.25 samples, which would give 0.8 and is held at 0.5.
    for (auto c : {Case{1, 4, 120.0f, 48000.0f}, Case{3, 8, 90.0f, 44100.0f}, Case{7, 16, 200.0f, 96000.0f},
                   Case{4, 4, 60.0f, 22050.0f}, Case{1, 64, 3000.0f, 1000.0f}})
    {
        Rig r(c.sampleRate);
        r.engine.setTempo(c.bpm);
        auto* phasor = r.add<UGPhasorTempo>(UGPhasorTempo::typeId, 10);
        auto* tap = r.tap(10, 0, 10, 1);
        r.send(10, UgEvent::makeInt(UgEvent::lengthNumerator, c.numerator));
        r.send(10, UgEvent::makeInt(UgEvent::lengthDenominator, c.denominator));
        r.run(300, 128);

        const double period = c.numerator * 4.0 / c.denominator;
        const double increment = std::min(0.5, 1.0 / (period * c.sampleRate * 60.0 / c.bpm));
        EXPECT_NEAR(phasor->getIncrement(), increment, 1.0e-12) << c.numerator << "/" << c.denominator;
        EXPECT_TRUE(tap->lastFlags(1).constant);
        EXPECT_EQ(tap->samples(1).back(), static_cast<float>(increment));

        // The ramp accumulates in double between the snaps, and only the first chunk snaps here.
        double phase = tap->samples(0)[128];

        for (std::size_t i = 128; i < 300; ++i)
        {
            ASSERT_NEAR(tap->samples(0)[i], phase, 1.0e-6) << c.numerator << "/" << c.denominator << " " << i;
            phase += increment;

            if (phase >= 1.0)
                phase -= 1.0;
        }
    }
}

TEST(PhasorTempo, inFollowModeAJumpOfLessThanAThirtySecondOfACycleIsNotFollowed)
{
    struct Case
    {
        double jump;
        bool followed;
    };

    // A thirty-second is 0.03125, so 0.02 and 0.04 lie just on either side of the limit.
    for (auto c : {Case{0.02, false}, Case{0.04, true}, Case{0.5, true}})
    {
        Rig r(48000.0f);
        r.engine.setTempo(120.0f);
        auto* phasor = r.add<UGPhasorTempo>(UGPhasorTempo::typeId, 10);
        r.tap(10);
        r.send(10, UgEvent::makeInt(UgEvent::syncMode, 1));
        r.engine.setPpqPosition(8.0);
        r.engine.setTransportState(true, false);
        r.run(240);

        // 240 samples at 24000 per beat are 0.01 quarter notes on from 8.0.
        const double before = phasor->getPhase();
        r.engine.setPpqPosition(8.0 + 0.01 + c.jump);
        r.run(1);

        // The single sample rendered after the jump also advances the phase by 1/24000, which is
        // taken off before comparing. A jump of 0.04 is expected at 0.05, while an ignored one
        // stays at the earlier 0.01.
        const double target = std::fmod(0.01 + c.jump, 1.0);
        EXPECT_NEAR(phasor->getPhase() - 1.0 / 24000.0, c.followed ? target : before, 1.0e-6) << c.jump;
    }
}

} // namespace
