/*
 * Feeds blocks of ones through the panner, volume and mute/solo nodes, so that each output sample
 * is itself the gain applied. Gains move in short ramps, so settledBlock runs a node past its ramp
 * before a level is read, while the fade tests look at the ramp itself. Two mute/solo nodes are
 * joined by a SoloRule, because whether one is heard depends on the solo state of the other. The
 * remaining tests cover parameter defaults, bus names and saved state.
 */
#include "NodeTestSupport.h"

#include "foundation/text/LexicalConverters.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "hosting/mixer/nodes/PannerNode.h"
#include "hosting/mixer/nodes/VolumeNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace mixer::nodes;

/** Runs blocks of ones through the node until the ramps have settled, then one more. */
juce::AudioBuffer<float> settledBlock(juce::AudioProcessor& node, int channels = 2)
{
    juce::MidiBuffer midi;
    auto buffer = nodetest::filledBlock(channels, 512, 1.0f);
    for (int pass = 0; pass < 2; ++pass)
    {
        // The node works in place, so each pass needs fresh ones; otherwise the second pass would
        // apply the gain on top of the first. Ramps last under 177 samples in the tests below, so
        // the first pass absorbs them.
        buffer = nodetest::filledBlock(channels, 512, 1.0f);
        node.processBlock(buffer, midi);
    }
    return buffer;
}

TEST(PannerNode, eachLawSetsTheCentreLevel)
{
    struct Case
    {
        int law;
        float factor, centre;
    };
    // The centre level is the law's factor times cos(pi/4), about 0.7071: law 3 gives 0.7071 *
    // 0.7071 = 0.5, law 0 gives 1. Unknown laws such as 7 and -1 fall back to factor 1, the same
    // as law 1. The comparisons are exact, so the constants are the rounded float results.
    for (const auto& c : {Case{0, 1.4142135f, 0.99999994f}, Case{1, 1.0f, 0.70710677f},
                          Case{2, 0.841395f, 0.841395f * 0.70710677f}, Case{3, 0.70710677f, 0.49999997f},
                          Case{7, 1.0f, 0.70710677f}, Case{-1, 1.0f, 0.70710677f}})
    {
        PannerNode panner;
        panner.setPanLaw(c.law);
        EXPECT_EQ(PannerNode::lawFactor(c.law), c.factor) << c.law;

        float left = 0.0f, right = 0.0f;
        panner.computeGains(0.5f, left, right);
        EXPECT_EQ(left, c.centre) << c.law;
        EXPECT_EQ(right, c.centre) << c.law;

        const auto out = settledBlock(panner);
        EXPECT_EQ(out.getSample(0, 511), c.centre) << c.law;
        EXPECT_EQ(out.getSample(1, 511), c.centre) << c.law;
    }
}

TEST(PannerNode, theEndsOfTheRangeGoHardLeftAndRight)
{
    PannerNode panner;
    panner.setPanLaw(3);
    struct Case
    {
        float position, left, right;
    };
    // Positions outside 0 to 1 are clamped, so -0.5 matches 0 and 1.5 matches 1. At hard right the
    // left gain is not quite zero: the float nearest pi/2 has a cosine of about -4.37e-8, and that
    // is scaled by the factor of law 3.
    for (const auto& c : {Case{0.0f, 0.70710677f, 0.0f}, Case{-0.5f, 0.70710677f, 0.0f},
                          Case{1.0f, std::cos(1.5707964f) * 0.70710677f, 0.70710677f},
                          Case{1.5f, -4.371139e-8f * 0.70710677f, 0.70710677f}})
    {
        float left = 0.0f, right = 0.0f;
        panner.computeGains(c.position, left, right);
        EXPECT_EQ(left, c.left) << c.position;
        EXPECT_EQ(right, c.right) << c.position;
    }
}

TEST(GainNodes, haveTheirParametersConvertersAndBuses)
{
    PannerNode panner;
    VolumeNode volume;
    MuteSoloNode muteSolo;

    EXPECT_EQ(panner.getParameterValue(0), 0.5f);
    EXPECT_EQ(panner.getParameterConverter(0), lexical::pan());
    EXPECT_EQ(panner.getPanLaw(), 1);
    EXPECT_EQ(volume.getParameterValue(0), 0.8f);
    EXPECT_EQ(volume.getParameterConverter(0), lexical::iec268dB());
    EXPECT_EQ(muteSolo.getNumNodeParameters(), 2);
    EXPECT_EQ(muteSolo.getNodeParameter(0)->getKey(), "mute");
    EXPECT_EQ(muteSolo.getNodeParameter(1)->getKey(), "solo");
    EXPECT_EQ(muteSolo.getParameterConverter(1), lexical::offOn());
    EXPECT_TRUE(muteSolo.isParameterToggle(0) && muteSolo.isParameterToggle(1));
    EXPECT_FALSE(volume.isParameterToggle(0));

    for (juce::AudioProcessor* node :
         {static_cast<juce::AudioProcessor*>(&panner), static_cast<juce::AudioProcessor*>(&volume),
          static_cast<juce::AudioProcessor*>(&muteSolo)})
    {
        EXPECT_EQ(node->getBus(true, 0)->getName(), "Stereo Input");
        EXPECT_EQ(node->getBus(false, 0)->getName(), "Stereo Output");
    }
}

TEST(VolumeNode, itsStateRoundTripsAndAnEmptyObjectOrBlockReadsZeroOrTheDefault)
{
    VolumeNode saved;
    saved.setParameterValue(0, 0.25f);
    juce::MemoryBlock state;
    saved.getStateInformation(state);

    struct Case
    {
        juce::MemoryBlock bytes;
        float volume;
    };
    // The fader is first moved to 0.5, which is none of the expected results, so each value must
    // come from the restore. An object without the volume reads as 0, while no data at all gives
    // the default 0.8.
    for (const auto& c : {Case{state, 0.25f}, Case{juce::MemoryBlock("{}", 2), 0.0f}, Case{{}, 0.8f}})
    {
        VolumeNode restored;
        restored.setParameterValue(0, 0.5f);
        restored.setStateInformation(c.bytes.getData(), static_cast<int>(c.bytes.getSize()));
        EXPECT_EQ(restored.getParameterValue(0), c.volume) << c.bytes.toString();
    }
}

TEST(VolumeNode, fadesInOnItsFirstBlockAndFollowsTheFaderCurve)
{
    VolumeNode volume;
    juce::MidiBuffer midi;
    auto first = nodetest::filledBlock(2, 512, 1.0f);
    volume.processBlock(first, midi);
    // The fade rises by 1/176.4 per sample, which is 4 ms at 44100 Hz: sample 176 is at about
    // 0.998 and sample 177 is the first at full gain. The default volume of 0.8 is gain 1.
    for (int i = 0; i <= 176; ++i)
        ASSERT_NEAR(first.getSample(1, i), static_cast<float>(i) * 0.0056689344f, 1e-4f) << i;
    for (int i = 177; i < 512; ++i)
        ASSERT_EQ(first.getSample(1, i), 1.0f) << i;

    struct Case
    {
        float volume, gain;
    };
    // The ends of the fader are -70 dB and +10 dB, so volume 0 is very quiet but not silent. The
    // tolerance is relative because the two gains are four decades apart.
    for (const auto& c : {Case{0.0f, 0.00031622776f}, Case{1.0f, 3.1622777f}})
    {
        VolumeNode node;
        node.setParameterValue(0, c.volume);
        EXPECT_NEAR(settledBlock(node).getSample(0, 511), c.gain, c.gain * 1e-5f) << c.volume;
    }
}

TEST(GainNodes, aOneChannelBufferHasOnlyItsChannelProcessedAndAClearBufferIsLeftAlone)
{
    VolumeNode volume;
    volume.setParameterValue(0, 0.4f);
    // Volume 0.4 is -20 dB, a gain of 0.1. The node's buses are stereo, but the buffer has one
    // channel.
    EXPECT_NEAR(settledBlock(volume, 1).getSample(0, 511), 0.1f, 1e-6f);

    PannerNode panner;
    juce::AudioBuffer<float> clear(2, 64);
    clear.clear();
    juce::MidiBuffer midi;
    panner.processBlock(clear, midi);
    // JUCE drops this flag once a write pointer is taken, so it also shows that the panner did not
    // touch the samples.
    EXPECT_TRUE(clear.hasBeenCleared());
}

struct MuteSoloRig
{
    // Members are initialised in declaration order, so the nodes must stay declared before the
    // rule that receives their addresses. Each node must also be given the rule as its group, or
    // it stays silent.
    MuteSoloRig() : rule({&a, &b})
    {
        a.setGroup(&rule);
        b.setGroup(&rule);
    }

    MuteSoloNode a, b;
    nodetest::SoloRule rule;
};

TEST(MuteSoloNode, muteWinsOverSoloAndASoloSilencesTheOthers)
{
    struct Case
    {
        float muteA, soloA, muteB, soloB;
        bool heardA, heardB;
    };
    // With mute and solo both on A, neither is heard: A is muted and its solo silences B. Two
    // solos leave both audible. The last row pins the switching point: 0.49 counts as off and 0.5
    // as on.
    for (const auto& c :
         {Case{0, 0, 0, 0, true, true}, Case{1, 0, 0, 0, false, true}, Case{0, 1, 0, 0, true, false},
          Case{1, 1, 0, 0, false, false}, Case{0, 1, 0, 1, true, true}, Case{0.49f, 0.5f, 0, 0, true, false}})
    {
        MuteSoloRig rig;
        rig.a.setParameterValue(MuteSoloNode::muteIndex, c.muteA);
        rig.a.setParameterValue(MuteSoloNode::soloIndex, c.soloA);
        rig.b.setParameterValue(MuteSoloNode::muteIndex, c.muteB);
        rig.b.setParameterValue(MuteSoloNode::soloIndex, c.soloB);

        EXPECT_EQ(settledBlock(rig.a).getSample(0, 511), c.heardA ? 1.0f : 0.0f);
        EXPECT_EQ(settledBlock(rig.b).getSample(1, 511), c.heardB ? 1.0f : 0.0f);
    }
}

TEST(MuteSoloNode, aSoloElsewhereFadesThisTrackOutWithinFourMilliseconds)
{
    MuteSoloRig rig;
    // Brings B to full gain first, so that the next block shows the fade out and not the initial
    // fade in.
    EXPECT_EQ(settledBlock(rig.b).getSample(0, 511), 1.0f);

    rig.a.setParameterValue(MuteSoloNode::soloIndex, 1.0f);
    auto buffer = nodetest::filledBlock(2, 512, 1.0f);
    juce::MidiBuffer midi;
    rig.b.processBlock(buffer, midi);

    // The fade starts from the current gain, not with a jump, and reaches zero within the same
    // 176.4 samples as the fade in.
    EXPECT_GT(buffer.getSample(0, 0), 0.99f);
    EXPECT_GT(buffer.getSample(0, 100), 0.0f);
    EXPECT_LT(buffer.getSample(0, 100), buffer.getSample(0, 50));
    for (int i = 177; i < 512; ++i)
        ASSERT_EQ(buffer.getSample(0, i), 0.0f) << i;
}

TEST(MuteSoloNode, withoutAGroupItIsSilent)
{
    MuteSoloNode alone;
    EXPECT_EQ(settledBlock(alone).getSample(0, 511), 0.0f);
}

} // namespace
