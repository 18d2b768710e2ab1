/*
 * Checks envelopes, fades, a crossfade and a glide sample by sample against lengths worked out
 * from milliseconds and the sample rate. Events are queued on a rig, a run renders them through
 * the module under test, and a tap records the output together with the flags of the last chunk.
 * Clearing the tap between runs makes index 0 the first sample after the next event. One test uses
 * a real voice chain instead, to follow a voice from allocation through release to being freed.
 */
#include "LibraryRig.h"

#include "ugen/engine/VoiceManager.h"
#include "ugen/envelopes/UGADSR.h"
#include "ugen/envelopes/UGInertiaV.h"
#include "ugen/mixing/UGFadeIn.h"
#include "ugen/mixing/UGFadeOut.h"
#include "ugen/mixing/UGLinearCrossfade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using rig::Feed;
using rig::Rig;

// The envelope sits at id 10 with a tap on its output. The tests read both the recorded samples
// and the stage, since a level alone cannot tell sustain from a decay that has just arrived.
struct AdsrEnvelope : ::testing::Test
{
    AdsrEnvelope()
    {
        adsr = r.add<UGADSR>(UGADSR::typeId, 10);
        tap = r.tap(10);
    }

    // The times are in milliseconds, so at the fixture's 48 kHz one of them equals 48 samples. The
    // default release of 50 ms lasts 2400 samples, long enough to be still running after a
    // 256-sample run.
    void shape(float attackMs, float decayMs, float sustain, float releaseMs = 50.0f)
    {
        r.send(10, UgEvent::makeFloat(UgEvent::attackTime, attackMs));
        r.send(10, UgEvent::makeFloat(UgEvent::decayTime, decayMs));
        r.send(10, UgEvent::makeFloat(UgEvent::sustainLevel, sustain));
        r.send(10, UgEvent::makeFloat(UgEvent::releaseTime, releaseMs));
    }

    void gate(bool on) { r.send(10, UgEvent::makeBool(UgEvent::gate, on)); }

    Rig r{48000.0f};
    UGADSR* adsr = nullptr;
    rig::Tap* tap = nullptr;
};

TEST_F(AdsrEnvelope, attacksFor480SamplesAsASquareThenDecays4800SamplesToTheConstantSustain)
{
    shape(10.0f, 100.0f, 0.5f);
    gate(true);
    r.run(6000);
    const auto& s = tap->samples();

    // The first step of the root covers 5000 / 10 ms / 48 kHz of the way to 1.
    const float firstRoot = 5000.0f / 10.0f / 48000.0f;
    // Here firstRoot is 500 / 48000, about 0.0104, and the output is its square, about 0.000109.
    EXPECT_NEAR(s[0], firstRoot * firstRoot, 1.0e-7f);

    for (int i = 1; i < 480; ++i)
        ASSERT_GT(s[i], s[i - 1]) << i;

    // The attack ends after its 480 samples without having to arrive at exactly 1, hence a lower
    // bound here and not an equality.
    EXPECT_GT(s[479], 0.97f);
    EXPECT_LT(s[480], s[479]);

    for (int i = 481; i < 480 + 4800; ++i)
        ASSERT_TRUE(s[i] <= s[i - 1] && s[i] >= 0.5f) << i;

    // The last decay sample is still above the sustain level and the next one equals it exactly.
    // The decay therefore finishes by its sample count and then lands on the level.
    EXPECT_GT(s[480 + 4799], 0.5f);

    for (int i = 480 + 4800; i < 6000; ++i)
        ASSERT_EQ(s[i], 0.5f) << i;

    EXPECT_TRUE(tap->lastFlags().constant);
    EXPECT_EQ(adsr->getStage(), UGADSR::sustain);
}

TEST_F(AdsrEnvelope, glidesToANewSustainLevelWithin25MillisecondsAndHoldsItConstant)
{
    // Attack and decay take 48 samples each, so the 1024-sample run is well into sustain before
    // the level changes.
    shape(1.0f, 1.0f, 0.5f);
    gate(true);
    r.run(1024);
    tap->clear();

    r.send(10, UgEvent::makeFloat(UgEvent::sustainLevel, 0.8f));
    r.run(1536);
    const auto& s = tap->samples();

    for (int i = 1; i < 1200; ++i)
        ASSERT_TRUE(s[i] >= s[i - 1] && s[i] <= 0.8f) << i;

    // 25 ms are 1200 samples. The run goes on to 1536 so that the last chunk, at most 256 samples
    // long, lies wholly behind the glide and can be flagged constant.
    for (int i = 1200; i < 1536; ++i)
        ASSERT_EQ(s[i], 0.8f) << i;

    EXPECT_TRUE(tap->lastFlags().constant);
}

TEST_F(AdsrEnvelope, withLegatoASecondGateWhileHeldKeepsTheStageAndAGateAfterReleaseRestarts)
{
    r.send(10, UgEvent::makeBool(UgEvent::legato, true));
    shape(10.0f, 100.0f, 0.5f);
    gate(true);
    // 1000 samples lie after the 480 of the attack and before the decay ends at 5280, so a kept
    // stage and a restarted one differ.
    r.run(1000);
    ASSERT_EQ(adsr->getStage(), UGADSR::decay);

    gate(true);
    r.run(256);
    EXPECT_EQ(adsr->getStage(), UGADSR::decay);

    gate(false);
    r.run(256);
    EXPECT_EQ(adsr->getStage(), UGADSR::releaseStage);

    gate(true);
    // One sample is enough to deliver the gate and read the stage before the attack can move on to
    // the decay.
    r.run(1);
    EXPECT_EQ(adsr->getStage(), UGADSR::attack);
}

TEST_F(AdsrEnvelope, withoutLegatoEveryGateRestartsTheAttack)
{
    shape(10.0f, 100.0f, 0.5f);
    gate(true);
    r.run(1000);
    gate(true);
    r.run(1);

    EXPECT_EQ(adsr->getStage(), UGADSR::attack);
}

TEST_F(AdsrEnvelope, restartFromZeroDropsTheLevelAtEveryGate)
{
    r.send(10, UgEvent::makeBool(UgEvent::restartFromZero, true));
    shape(10.0f, 100.0f, 0.5f);
    gate(true);
    // After 2000 samples the envelope is decaying from near 1 and is still above 0.5. A first
    // sample of about 0.000109 is possible only if the level was dropped to zero.
    r.run(2000);
    tap->clear();
    gate(true);
    r.run(1);

    EXPECT_NEAR(tap->samples()[0], std::pow(5000.0f / 10.0f / 48000.0f, 2.0f), 1.0e-6f);
}

TEST_F(AdsrEnvelope, aGateOffAtLevelZeroGoesIdleAtOnce)
{
    shape(10.0f, 100.0f, 0.5f);
    // No gate was on before, so there is no level to release and the envelope skips the release
    // stage.
    gate(false);
    r.run(256);

    EXPECT_EQ(adsr->getStage(), UGADSR::idle);
    EXPECT_TRUE(tap->lastFlags().silent);
}

TEST_F(AdsrEnvelope, aZeroSustainEndsSilentAfterTheDecay)
{
    shape(1.0f, 1.0f, 0.0f);
    gate(true);
    r.run(1024);

    // A sustain of zero leaves nothing to hold, so the stage becomes idle although the gate is
    // still on.
    EXPECT_EQ(adsr->getStage(), UGADSR::idle);
    EXPECT_TRUE(tap->lastFlags().silent);
}

TEST_F(AdsrEnvelope, aNegativeSustainLevelIsTakenAsZeroAndTheNextAttackStaysANumber)
{
    shape(1.0f, 1.0f, -0.5f);
    gate(true);
    r.run(1024);
    gate(false);
    r.run(256);
    gate(true);
    r.run(1024);

    // The attack works on the root of the level, and a negative level has no real root. Since the
    // tap was not cleared, this covers all three runs, including the second attack that starts
    // from the earlier level.
    for (float x : tap->samples())
        ASSERT_TRUE(std::isfinite(x) && x >= 0.0f);

    EXPECT_EQ(adsr->getStage(), UGADSR::idle);
}

TEST_F(AdsrEnvelope, aZeroAttackStartsTheDecayInTheGateChunkWithoutReaching1)
{
    shape(0.0f, 100.0f, 0.5f);
    gate(true);
    r.run(256);

    for (float x : tap->samples())
        ASSERT_LT(x, 1.0f);
}

/** One voice, always voice 0, marked sounding when allocated. */
class SingleVoice : public VoiceManager
{
public:
    SingleVoice() : VoiceManager(1) {}

    // Takes voice 0 whether or not it is already in use, writes one entry to out and returns that
    // count. The caller must provide room for at least one entry.
    int allocate(int, int, int, Allocation* out) override
    {
        slot(0).words[5] = stateSounding;
        out[0] = {0, 1};
        return 1;
    }
    // The index is written in either case; only the returned count says whether it is valid.
    int findVoices(int, int* out) override
    {
        out[0] = 0;
        return isVoiceInUse(0) ? 1 : 0;
    }
};

TEST(VoiceEnding, anEnvelopeOrAFadeThatCanFinishFreesItsVoiceWhenItHasEnded)
{
    struct Case
    {
        int type, timeEvent;
    };

    for (auto c : {Case{UGADSR::typeId, UgEvent::releaseTime}, Case{UGFadeOut::typeId, UgEvent::releaseTime}})
    {
        // Declared before the rig so that it is destroyed after it, because the engine keeps using
        // the manager it was given by pointer.
        SingleVoice voices;
        Rig r(48000.0f);
        r.engine.setVoiceManager(&voices);
        r.engine.createModule(rig::Feed::type, 0, 1);
        r.engine.createModule(c.type, 0, 10);
        // The constant 1 gives the fade-out a signal to scale. Both cases share the same setup and
        // event list.
        r.engine.connect(0, 1, 0, 0, 10, 0);
        r.add<rig::Tap>(rig::Tap::type, 250);
        r.engine.connect(0, 10, 0, -1, 250, 0);

        auto* feed = dynamic_cast<rig::Feed*>(r.engine.findModule(0, 1));
        feed->kind = rig::Feed::Kind::constant;
        feed->value = 1.0f;

        auto toVoice = [](UgEvent e) { return e.targetVoiceModule(0, 10); };
        // The allocation comes first so that voice 0 is in use before the events aimed at its
        // module arrive.
        r.events = {UgEvent::makeAllocate(0, 60),
                    toVoice(UgEvent::makeBool(UgEvent::canFinish, true)),
                    toVoice(UgEvent::makeFloat(UgEvent::attackTime, 1.0f)),
                    toVoice(UgEvent::makeFloat(UgEvent::decayTime, 1.0f)),
                    toVoice(UgEvent::makeFloat(UgEvent::sustainLevel, 0.5f)),
                    toVoice(UgEvent::makeFloat(c.timeEvent, 5.0f)),
                    toVoice(UgEvent::makeBool(UgEvent::gate, true))};
        r.run(1024);
        ASSERT_TRUE(voices.isVoiceInUse(0)) << c.type;

        // Releasing is a state of its own: the gate off alone must not free the voice, which stays
        // in use until its envelope or fade has ended.
        r.events = {toVoice(UgEvent::makeBool(UgEvent::gate, false))};
        r.run(256);
        EXPECT_EQ(voices.getSlot(0).getState(), VoiceManager::stateReleasing) << c.type;

        // 5 ms of release are 240 samples; the voice ends at a later chunk boundary.
        r.run(512);
        EXPECT_FALSE(voices.isVoiceInUse(0)) << c.type;
        // Freeing the voice has to switch off its chain as well, or the finished voice would still
        // be rendered.
        EXPECT_FALSE(r.engine.getImpl()->getChain(0)->isActive()) << c.type;
    }
}

TEST(Fades, fadeInAt48kHzOver15MillisecondsRisesBy1Over720PerSampleThenPassesTheInput)
{
    Rig r(48000.0f);
    r.constant(1, 1.0f);
    r.add(UGFadeIn::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.run(256);
    EXPECT_TRUE(tap->lastFlags().silent);

    tap->clear();
    // No attack time is sent, so the 15 ms are the fade's own default: 15 * 48 = 720 samples.
    r.send(10, UgEvent::makeBool(UgEvent::gate, true));
    r.run(1024);
    const auto& s = tap->samples();

    EXPECT_NEAR(s[0], 1.0f / 720.0f, 1.0e-6f);
    // The level is raised before it is applied, so index 359 is step 360 of 720, or one half.
    EXPECT_NEAR(s[359], 0.5f, 1.0e-3f);
    EXPECT_EQ(s[719], 1.0f);
    EXPECT_EQ(s[1023], 1.0f);
}

TEST(Fades, fadeOutReachesZeroAfter441SamplesAndEndsItsVoice)
{
    Rig r(44100.0f);
    r.constant(1, 1.0f);
    auto* fade = r.add<UGFadeOut>(UGFadeOut::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeFloat(UgEvent::releaseTime, 10.0f));
    r.send(10, UgEvent::makeBool(UgEvent::gate, true));
    r.run(256);
    tap->clear();

    r.send(10, UgEvent::makeBool(UgEvent::gate, false));
    r.run(512);
    const auto& s = tap->samples();

    EXPECT_GT(s[439], 0.0f);
    // 10 ms at 44.1 kHz are 441 steps, so index 440 is the last. Repeated subtraction can leave a
    // tiny rest there, hence the tolerance; a few samples later the output must be exactly zero.
    EXPECT_NEAR(s[440], 0.0f, 1.0e-4f);
    EXPECT_EQ(s[445], 0.0f);
    EXPECT_EQ(fade->getState(), UGFadeOut::closed);
}

TEST(Fades, eachFadeScalesASignalByItsRunningLevelThenPassesItOrSilenceAcrossSlices)
{
    // 1 ms at 10 kHz is 10 steps of 0.1: the fade ends inside the first slice of 7 and the second.
    std::vector<float> signal(40);
    // The values are exact binary fractions between 0.25 and 1.5. None is zero, so a zero in the
    // output can come only from the fade.
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.5f + 0.25f * static_cast<float>(i % 5) - 0.125f * static_cast<float>(i % 3);

    for (bool fadeIn : {true, false})
    {
        for (int slice : {256, 7})
        {
            Rig r(10000.0f);
            r.feed(1, Feed::Kind::block, signal);
            r.add(fadeIn ? UGFadeIn::typeId : UGFadeOut::typeId, 10);
            r.connect(1, 0, 10, 0);
            auto* tap = r.tap(10);
            r.send(10, UgEvent::makeFloat(fadeIn ? UgEvent::attackTime : UgEvent::releaseTime, 1.0f));

            if (!fadeIn)
            {
                r.send(10, UgEvent::makeBool(UgEvent::gate, true));
                // Three samples pass at full level before the gate goes off, so the fade-out
                // begins at index 3 and, with slices of 7, crosses a slice boundary.
                r.run(3, slice);
                r.send(10, UgEvent::makeBool(UgEvent::gate, false));
                r.run(37, slice);
            }
            else
            {
                r.send(10, UgEvent::makeBool(UgEvent::gate, true));
                r.run(40, slice);
            }

            // Written as a calculation and not as 0.1, because the samples are compared for exact
            // equality and the model has to round as the module does.
            const float step = 1.0f / (10000.0f * (1.0f / 1000.0f));
            float level = fadeIn ? 0.0f : 1.0f;
            bool fading = true;

            for (std::size_t i = 0; i < signal.size(); ++i)
            {
                float expected;

                if (!fadeIn && i < 3)
                {
                    expected = signal[i];
                }
                else if (fading)
                {
                    // The level moves before it is multiplied, so the first faded sample is scaled
                    // by about 0.1 when fading in and 0.9 when fading out.
                    level = fadeIn ? level + step : level - step;

                    // Rounding may carry the level slightly past its end, so it is set to exactly
                    // 1 or 0. The sample at this step already uses that value.
                    if (fadeIn ? level >= 1.0f : level <= 0.0f)
                    {
                        level = fadeIn ? 1.0f : 0.0f;
                        fading = false;
                    }

                    expected = level * signal[i];
                }
                else
                {
                    expected = fadeIn ? signal[i] : 0.0f;
                }

                ASSERT_EQ(tap->samples()[i], expected)
                    << (fadeIn ? "in" : "out") << ", slices of " << slice << ", " << i;
            }
        }
    }
}

TEST(Fades, linearCrossfadeGivesAAtZeroBAtOneAndTheMixBetween)
{
    struct Case
    {
        float position, expected;
    };

    // Position 0.25 gives 2 + 0.25 * (6 - 2) = 3. Position 1.5 is held at 1 and gives 6, where an
    // unlimited mix would give 8.
    for (auto c : {Case{0.0f, 2.0f}, Case{1.0f, 6.0f}, Case{0.25f, 3.0f}, Case{1.5f, 6.0f}})
    {
        Rig r;
        r.constant(1, 2.0f);
        r.constant(2, 6.0f);
        r.add(UGLinearCrossfade::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        auto* tap = r.tap(10);
        r.send(10, UgEvent::makeFloat(UgEvent::setConstant, c.position));
        r.run(8);

        EXPECT_EQ(tap->samples()[7], c.expected) << c.position;
    }
}

TEST(Fades, inertiaGlidesToItsTargetIn4800StepsAt100MillisecondsAndHoldsIt)
{
    Rig r(48000.0f);
    auto* glide = r.add<UGInertiaV>(UGInertiaV::typeId, 10);
    auto* tap = r.tap(10);
    r.run(256);
    EXPECT_TRUE(tap->lastFlags().silent);

    tap->clear();
    r.send(10, UgEvent::makeFloat(UgEvent::riseTime, 100.0f));
    r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 1.0f));
    r.run(5376);
    const auto& s = tap->samples();

    // Unlike the fade-in, the glide puts out its current value before stepping, so index n holds n
    // / 4800 and index 4799 is still below 1.
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_NEAR(s[1], 1.0f / 4800.0f, 1.0e-7f);
    EXPECT_LT(s[4799], 1.0f);
    // Index 4800 is left unchecked, as rounding decides whether the target is met exactly there;
    // one sample later it must be.
    EXPECT_EQ(s[4801], 1.0f);
    EXPECT_EQ(glide->getCurrent(), 1.0f);
    EXPECT_TRUE(tap->lastFlags().constant);
}

} // namespace
