/*
 * Renders the metronome against a play head that the tests place by hand, then finds clicks by
 * their onsets and tells accents by their peaks. At 44100 Hz and 120 BPM a quarter lasts 22050
 * samples, which is the unit behind most expected positions. The metre comes from an optional
 * snapshot, and the play head gives position, tempo, loop and whether the transport runs. A test
 * that renders several blocks moves the head itself between them.
 */
#include "NodeTestSupport.h"

#include "hosting/mixer/nodes/Metronome.h"
#include "timing/time/MetreSnapshot.h"

#include <gtest/gtest.h>

namespace
{

using mixer::nodes::Metronome;
using nodetest::clickOnsets;
using nodetest::FixedPlayHead;
using nodetest::peakBetween;

// About 2.527, the peak of an accented click at volume 0.8, where the gain is 1. Other beats are
// expected at 0.3 of it, about 0.758.
constexpr float accentedPeakAtUnity = 3.0f * 0.8422f;

/** A metronome at the given rate, playing from a position at 120 BPM, enabled at unity volume. */
struct MetronomeRig
{
    explicit MetronomeRig(double sampleRate = 44100.0, int blockSize = 100000)
    {
        metronome.setPlayHead(&head);
        metronome.prepareToPlay(sampleRate, blockSize);
        metronome.setEnabled(true);
        metronome.setVolume(0.8f);
        head.set(0.0, 120.0, true);
    }

    juce::AudioBuffer<float> render(int samples, int channels = 1)
    {
        // Starts from 0.5 rather than silence, so a metronome that added to the buffer, or left it
        // alone, would be caught.
        auto buffer = nodetest::filledBlock(channels, samples, 0.5f);
        juce::MidiBuffer midi;
        metronome.processBlock(buffer, midi);
        return buffer;
    }

    FixedPlayHead head;
    Metronome metronome;
};

TEST(Metronome, clicksOnEveryBeatAndAccentsTheFirstBeatOfEachBarAtTheSnapshotsSignature)
{
    struct Case
    {
        int numerator, denominator;
        int beatSamples;
        int accentEvery;
    };
    // A beat is one unit of the denominator: in 6/8 it is an eighth, half of 22050 samples, and
    // the accent falls on each sixth.
    for (const auto& c : {Case{4, 4, 22050, 4}, Case{6, 8, 11025, 6}, Case{3, 4, 22050, 3}})
    {
        SCOPED_TRACE(juce::String(c.numerator) + "/" + juce::String(c.denominator));
        const auto snapshot =
            metre::makeMetreSnapshot({{0, metre::TimeSignature(c.numerator, c.denominator)}}, {{0, 120.0}});
        MetronomeRig rig;
        // The metronome is handed a pointer, so the snapshot is declared before the rig and
        // outlives it.
        rig.metronome.setMetreSnapshot(&snapshot);

        // Two whole bars and the downbeat after them, 9 beats in 4/4. Stopping 100 samples short
        // keeps out the next click, which would start 11 samples before its beat.
        const int beats = 2 * c.accentEvery + 1;
        const auto out = rig.render(beats * c.beatSamples - 100);
        const auto onsets = clickOnsets(out);

        // Ticks are rounded to the nearest, so every click after the first starts 11 samples early.
        ASSERT_EQ(static_cast<int>(onsets.size()), beats);
        for (int k = 0; k < beats; ++k)
        {
            EXPECT_EQ(onsets[static_cast<size_t>(k)], k == 0 ? 0 : k * c.beatSamples - 11) << "beat " << k;
            // 600 samples cover one whole click, which lasts 530 at this rate, and end well before
            // the next beat.
            const float peak =
                peakBetween(out, onsets[static_cast<size_t>(k)], onsets[static_cast<size_t>(k)] + 600);
            const float expected = k % c.accentEvery == 0 ? accentedPeakAtUnity : 0.3f * accentedPeakAtUnity;
            EXPECT_NEAR(peak, expected, 0.02f) << "beat " << k;
        }
    }
}

TEST(Metronome, withoutASnapshotItPlaysFourFour)
{
    MetronomeRig rig;
    // The extra 100 samples take in the downbeat of the second bar, at 88200 - 11 = 88189.
    const auto onsets = clickOnsets(rig.render(4 * 22050 + 100));
    EXPECT_EQ(onsets, (std::vector<int>{0, 22039, 44089, 66139, 88189}));
}

TEST(Metronome, theVolumeScalesTheClickOnTheFaderCurveAndZeroIsStillAudible)
{
    struct Case
    {
        float volume;
        float gain;
    };
    for (const auto& c :
         {Case{0.8f, 1.0f}, Case{1.0f, 3.1622777f}, Case{0.4f, 0.1f}, Case{0.0f, 0.00031622776f}})
    {
        MetronomeRig rig;
        rig.metronome.setVolume(c.volume);
        // 1000 samples hold just the click at position 0.
        const auto out = rig.render(1000);
        EXPECT_NEAR(peakBetween(out, 0, 600), accentedPeakAtUnity * c.gain,
                    accentedPeakAtUnity * c.gain * 0.01f)
            << "volume " << c.volume;
    }
}

TEST(Metronome, aClickLasts530TableSamplesAtAnyRate)
{
    struct Case
    {
        double rate;
        int samples;
    };
    // The click's 530 samples at 44100 Hz are stretched with the rate: 530 * 48000 / 44100 =
    // 576.9, so 577 samples.
    for (const auto& c : {Case{44100.0, 530}, Case{48000.0, 577}, Case{96000.0, 1154}})
    {
        MetronomeRig rig(c.rate);
        const auto out = rig.render(2000);
        int last = -1;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample(0, i) != 0.0f)
                last = i;
        EXPECT_EQ(last + 1, c.samples) << c.rate;
    }
}

TEST(Metronome, everyChannelCarriesTheClick)
{
    MetronomeRig rig;
    const auto out = rig.render(600, 2);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(out.getSample(0, i), out.getSample(1, i));
    // Two silent channels would also be equal, so the click itself is checked for.
    EXPECT_GT(peakBetween(out, 0, 600), 2.0f);
}

TEST(Metronome, disablingLetsASoundingClickFinishAndStartsNoOther)
{
    MetronomeRig rig;
    const auto first = rig.render(100);
    rig.metronome.setEnabled(false);
    // Moves the head on by the 100 samples already rendered, so the position stays continuous.
    rig.head.set(100.0 / 22050.0, 120.0, true);
    const auto rest = rig.render(30000);

    EXPECT_GT(peakBetween(first, 0, 100), 0.0f);
    EXPECT_NE(rest.getSample(0, 0), 0.0f);
    // Of the click's 530 samples 100 have been played, so 430 remain: sample 429 is the last that
    // sounds. The block reaches past the next beat, near sample 21939, which must stay silent.
    EXPECT_NE(rest.getSample(0, 429), 0.0f);
    EXPECT_EQ(peakBetween(rest, 430, 30000), 0.0f);
}

TEST(Metronome, aStoppedTransportIsSilentButForAClickAlreadySounding)
{
    MetronomeRig rig;
    rig.render(100);
    rig.head.set(100.0 / 22050.0, 120.0, false);
    const auto stopped = rig.render(30000);
    EXPECT_NE(stopped.getSample(0, 200), 0.0f);
    EXPECT_EQ(peakBetween(stopped, 430, 30000), 0.0f);

    // A transport that never ran has no click to finish, so the beat at position 0 is not sounded
    // either.
    MetronomeRig idle;
    idle.head.set(0.0, 120.0, false);
    EXPECT_EQ(peakBetween(idle.render(30000), 0, 30000), 0.0f);
}

TEST(Metronome, aLoopWrapsThePositionWithinTheBlockAndSoundsOneAccentedClickAtTheBoundary)
{
    // A loop over bar 2 in 4/4 (quarters 4 to 8), entered a tenth of a quarter before its end.
    MetronomeRig rig;
    rig.head.set(7.9, 120.0, true);
    rig.head.setLoop(4.0, 8.0);
    const auto out = rig.render(30000);
    const auto onsets = clickOnsets(out);

    // The loop end is 0.1 of a quarter away, 2205 samples. Quarter 8 and quarter 4 meet at that
    // point and must give one click, not two.
    const int wrap = 2205;
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_EQ(onsets[0], wrap - 11);
    EXPECT_NEAR(peakBetween(out, onsets[0], onsets[0] + 600), accentedPeakAtUnity, 0.02f);
    // After the wrap the position runs on from bar 2's start: the next beat is its second.
    EXPECT_EQ(onsets[1], wrap + 22050 - 11);
    EXPECT_NEAR(peakBetween(out, onsets[1], onsets[1] + 600), 0.3f * accentedPeakAtUnity, 0.01f);
}

TEST(Metronome, aJumpBackwardsFindsTheBeatsAgain)
{
    MetronomeRig rig;
    // The block ends after the click at 22039 has died away, so no tail runs into the next one and
    // both onsets there belong to the new position.
    rig.render(30000);
    rig.head.set(0.0, 120.0, true);
    const auto again = clickOnsets(rig.render(30000));
    EXPECT_EQ(again, (std::vector<int>{0, 22039}));
}

TEST(Metronome, everyBlockStartsFromSilence)
{
    struct Case
    {
        const char* what;
        bool enabled;
        bool playHead;
    };
    for (const auto& c : {Case{"disabled", false, true}, Case{"without a play head", true, false}})
    {
        MetronomeRig rig;
        rig.metronome.setEnabled(c.enabled);
        if (!c.playHead)
            rig.metronome.setPlayHead(nullptr);
        const auto out = rig.render(30000, 2);
        EXPECT_EQ(peakBetween(out, 0, 30000), 0.0f) << c.what;
        // The flag shows that the buffer was cleared and not written to afterwards, in addition to
        // its samples being zero.
        EXPECT_TRUE(out.hasBeenCleared()) << c.what;
    }
}

TEST(Metronome, isARegisteredBuiltInNodeWithOneMonoOutput)
{
    Metronome metronome;
    const auto description = metronome.getPluginDescription();
    // JUCE joins the format name, plug-in name, a file hash and the uid in hex, so a change to any
    // of them alters this string.
    EXPECT_EQ(description.createIdentifierString(), "mixer-nodes-Metronome-0-55974792");
    EXPECT_EQ(description.numInputChannels, 0);
    EXPECT_EQ(description.numOutputChannels, 1);
    EXPECT_FALSE(metronome.acceptsMidi());
    EXPECT_FALSE(metronome.producesMidi());
}

} // namespace
