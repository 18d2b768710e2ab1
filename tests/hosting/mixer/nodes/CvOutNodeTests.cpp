/*
 * Runs CvOutNode one block at a time and inspects the samples it renders. Writers register on a CV
 * channel with addUser and set levels at sample offsets; the node then renders each channel into
 * the buffer position of its enabled bus. CvRig keeps the order the node is driven in:
 * blockStarting, the writes, then processBlock. The tests cover the channel mapping, the smoothing
 * of steps, and when a channel falls back to level zero.
 */
#include "hosting/mixer/nodes/CvOutNode.h"

#include <gtest/gtest.h>

namespace
{

using mixer::nodes::CvOutNode;

constexpr int blockSize = 512;

/** A CV node with the given buses enabled, prepared at 44100 Hz. */
struct CvRig
{
    // Buses are enabled before prepareToPlay, so the node is prepared with its final channel
    // layout.
    explicit CvRig(std::initializer_list<int> enabledBuses)
    {
        for (int bus : enabledBuses)
            node.getBus(false, bus)->enable();
        node.prepareToPlay(44100.0, blockSize);
    }

    /** One engine block: the writes, then the graph's render of it. */
    juce::AudioBuffer<float> block(std::function<void(mixer::nodes::CvOut&)> writes = {})
    {
        node.blockStarting();
        if (writes)
            writes(node.getCv());
        // With no bus enabled the node has no outputs; jmax still gives the buffer one channel. It
        // is cleared first, so whatever is found in it was put there by the node.
        juce::AudioBuffer<float> buffer(juce::jmax(1, node.getTotalNumOutputChannels()), blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        node.processBlock(buffer, midi);
        return buffer;
    }

    CvOutNode node;
};

bool silent(const juce::AudioBuffer<float>& buffer, int channel)
{
    // A default Range is 0 to 0, so this holds just when the lowest and highest samples are both
    // zero.
    return buffer.findMinMax(channel, 0, buffer.getNumSamples()) == juce::Range<float>();
}

TEST(CvOutNode, eachChannelGoesToItsBussChannelInTheProcessingBuffer)
{
    struct Case
    {
        std::vector<int> enabled;
        std::vector<std::pair<int, int>> expected; // CV channel -> buffer channel
    };
    std::vector<std::pair<int, int>> all;
    std::vector<int> everyBus;
    for (int c = 0; c < 32; ++c)
    {
        all.emplace_back(c, c);
        everyBus.push_back(c);
    }

    // Enabled buses are packed in order: with 3 and 7 enabled, CV channel 3 lands in buffer
    // channel 0 and 7 in channel 1, while channels of disabled buses give -1. The mapping is asked
    // for without preparing the node.
    for (const auto& c : {Case{everyBus, all}, Case{{3, 7}, {{3, 0}, {7, 1}, {0, -1}, {4, -1}, {31, -1}}},
                          Case{{}, {{0, -1}, {31, -1}}}})
    {
        CvOutNode node;
        for (int bus : c.enabled)
            node.getBus(false, bus)->enable();
        for (auto [channel, bufferChannel] : c.expected)
            EXPECT_EQ(node.getMappedChannel(channel), bufferChannel) << "channel " << channel;
    }
}

TEST(CvOutNode, aStepIsHeldFromItsSampleAndRisesSmoothlyWithoutOvershoot)
{
    // Bus 3 is the sole enabled bus, so its signal is read from buffer channel 0.
    CvRig rig{3};
    rig.node.getCv().addUser(3);
    auto out = rig.block([](auto& cv) { cv.setLevel(3, 1.0f, 100); });

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out.getSample(0, i), 0.0f) << i;

    // The last sample is carried over from block to block, so a dip at a block boundary fails too.
    // The first pass starts at sample 100, where the step was written.
    float previous = 0.0f;
    for (int pass = 0; pass < 4; ++pass)
    {
        for (int i = pass == 0 ? 100 : 0; i < blockSize; ++i)
        {
            const float sample = out.getSample(0, i);
            ASSERT_GE(sample, previous - 1e-6f) << "pass " << pass << " sample " << i;
            ASSERT_LE(sample, 1.0f + 1e-6f) << "pass " << pass << " sample " << i;
            previous = sample;
        }
        out = rig.block();
    }
    // The level is held into later blocks until written again.
    EXPECT_NEAR(out.getSample(0, blockSize - 1), 1.0f, 1e-3f);
}

TEST(CvOutNode, aChannelWithoutUsersIsSilentAndStartsAgainFromLevelZero)
{
    CvRig rig{0, 1};
    auto& cv = rig.node.getCv();
    cv.addUser(0);
    cv.addUser(1);
    rig.block(
        [](auto& levels)
        {
            levels.setLevel(0, 1.0f, 0);
            levels.setLevel(1, 1.0f, 0);
        });

    // Channel 1 keeps its user and serves as the control: it must go on sounding while channel 0
    // drops out.
    cv.removeUser(0);
    const auto detached = rig.block();
    EXPECT_TRUE(silent(detached, 0));
    EXPECT_FALSE(silent(detached, 1));
    EXPECT_EQ(cv.getLevel(0), 0.0f);

    // A new user must not inherit the 1.0 written before the channel was given up.
    cv.addUser(0);
    EXPECT_TRUE(silent(rig.block(), 0));
}

TEST(CvOutNode, releasingResourcesStartsEveryChannelAfreshAtTheNextBlock)
{
    CvRig rig{2};
    rig.node.getCv().addUser(2);
    rig.block([](auto& cv) { cv.setLevel(2, 0.5f, 0); });

    // The user stays registered across the release; the level alone is lost.
    rig.node.releaseResources();
    const auto out = rig.block();
    EXPECT_TRUE(silent(out, 0));
    EXPECT_EQ(rig.node.getCv().getLevel(2), 0.0f);
}

TEST(CvOutNode, usedChannelsAreThoseSomeWriterHolds)
{
    CvOutNode node;
    // Users are counted: channel 5 is added twice and removed once, so one holder is left. The
    // list comes back in ascending order, though 5 was added first.
    node.getCv().addUser(5);
    node.getCv().addUser(5);
    node.getCv().addUser(1);
    node.getCv().removeUser(5);
    EXPECT_EQ(node.getCv().getUsedChannels(), (std::vector<int>{1, 5}));
}

TEST(CvOutNode, theOldChannelQueriesAnswerNamelessPairs)
{
    CvOutNode node;
    const juce::AudioProcessor& processor = node;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    EXPECT_EQ(processor.getInputChannelName(0), juce::String());
    EXPECT_EQ(processor.getOutputChannelName(3), juce::String());
    EXPECT_TRUE(processor.isInputChannelStereoPair(0));
    EXPECT_TRUE(processor.isOutputChannelStereoPair(31));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

} // namespace
