/*
 * Tests for parameter storage, gain ramps, the master volume, the level meter and the file stream
 * node. Parameter tests write a value or a stored state and read back what the node kept. Audio
 * tests pass short buffers through a node in place, then inspect the samples, the published peaks
 * or the calls a recording sink logged. The tests share no objects, so their order does not
 * matter; within one test, consecutive blocks or states may go to the same node to show what it
 * carries over.
 */
#include "NodeTestSupport.h"

#include "foundation/text/LexicalConverters.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/GainRamp.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "hosting/mixer/nodes/StreamToFileNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using namespace mixer::nodes;

// The length comes from strlen, so the bytes hold no terminating zero and the parser must work
// from the size it is given. The text must not be null.
juce::MemoryBlock block(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

TEST(MixerNode, parameterValuesAreClampedIntoTheUnitRange)
{
    struct Case
    {
        float set, stored;
    };
    // NAN cannot be clamped, since comparisons with it are false; the expected result is the
    // default 0.8. The other values end at the nearer limit or stay as they are.
    for (const auto& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}, Case{NAN, 0.8f}})
    {
        MasterVolumeNode node;
        node.setParameterValue(0, c.set);
        EXPECT_EQ(node.getParameterValue(0), c.stored) << c.set;
        EXPECT_EQ(node.getParameters()[0]->getValue(), c.stored) << c.set;
    }
}

TEST(MixerNode, theStateIsAJsonObjectKeyedByParameterName)
{
    MasterVolumeNode saved;
    saved.setParameterValue(0, 0.25f);
    juce::MemoryBlock state;
    saved.getStateInformation(state);
    // 0.25 has an exact binary form, so the float survives the trip through JSON's double and can
    // be compared for equality.
    EXPECT_EQ(juce::JSON::parse(state.toString())["volume"], juce::var(0.25));

    struct Case
    {
        juce::MemoryBlock bytes;
        float volume;
    };
    // A valid object without the key gives 0.0, while empty or unparsable bytes give the default
    // 0.8. Numbers outside the range are clamped: 40 becomes 1.0 and -3 becomes 0.0.
    for (const auto& c :
         {Case{state, 0.25f}, Case{block("{}"), 0.0f}, Case{{}, 0.8f}, Case{block("{ not json"), 0.8f},
          Case{block("{\"volume\": 40}"), 1.0f}, Case{block("{\"volume\": -3}"), 0.0f}})
    {
        MasterVolumeNode restored;
        // 0.5 is none of the expected results, so a restore that left the old value in place would
        // fail in each case.
        restored.setParameterValue(0, 0.5f);
        restored.setStateInformation(c.bytes.getData(), static_cast<int>(c.bytes.getSize()));
        EXPECT_EQ(restored.getParameterValue(0), c.volume) << c.bytes.toString();
    }
}

TEST(MixerNode, noStoredStateSetsAParameterOfAnyNodeOutsideTheUnitRange)
{
    struct Case
    {
        const char* value;
        float stored; // a negative expectation means: the parameter's default
    };
    // The cases run in this order on one node, so each must replace what the one before it left.
    // 1e400 is too large for a double and still has to end at 1.0. A string or an array counts as
    // 0.0. A bare NaN is not valid JSON and therefore brings back the defaults.
    const Case cases[] = {{"100", 1.0f},   {"-5", 0.0f},       {"1e400", 1.0f}, {"-1e400", 0.0f},
                          {"0.25", 0.25f}, {"\"loud\"", 0.0f}, {"NaN", -1.0f},  {"[1, 2]", 0.0f}};

    for (auto type : {Panner, Volume, MuteSolo, MasterVolume})
    {
        MixerFormats format;
        juce::String error;
        auto instance = format.createInstanceHere(*MixerFormats::getDescription(type), 44100.0, 512, error);
        auto* node = dynamic_cast<MixerNode*>(instance.get());
        // A failed creation also ends here, because dynamic_cast of a null pointer gives null. The
        // assert stops the test before the node is dereferenced.
        ASSERT_NE(node, nullptr) << type;

        for (const auto& c : cases)
        {
            // Builds one object that gives all the node's parameters the same value. With the
            // single key "volume" and the value 100 the text is {"volume": 100}; further keys
            // follow after a comma.
            juce::String text = "{";
            for (int i = 0; i < node->getNumNodeParameters(); ++i)
                text << (i > 0 ? ", " : "") << "\"" << node->getNodeParameter(i)->getKey()
                     << "\": " << c.value;
            text << "}";

            node->setStateInformation(text.toRawUTF8(), static_cast<int>(text.getNumBytesAsUTF8()));
            for (int i = 0; i < node->getNumNodeParameters(); ++i)
            {
                const float expected =
                    c.stored < 0.0f ? node->getNodeParameter(i)->getDefaultValue() : c.stored;
                EXPECT_EQ(node->getParameterValue(i), expected) << type << " " << text;
            }
        }
    }
}

TEST(MixerNode, resetParametersReturnsEveryParameterToItsDefault)
{
    MasterVolumeNode node;
    node.setParameterValue(0, 0.1f);
    node.resetParameters();
    EXPECT_EQ(node.getParameterValue(0), 0.8f);
}

TEST(MixerNode, theMasterVolumeTextComesFromTheDecibelConverter)
{
    MasterVolumeNode node;
    // Compares identity, not content: iec268dB has to hand out the same converter object on each
    // call. An index without a converter gives null.
    EXPECT_EQ(node.getParameterConverter(0), lexical::iec268dB());
    EXPECT_EQ(node.getParameterConverter(1), nullptr);
    EXPECT_FALSE(node.isParameterToggle(0));
    EXPECT_EQ(node.getParameters()[0]->getName(100), "volume");
    EXPECT_FALSE(node.hasEditor());
    EXPECT_EQ(node.getNumPrograms(), 0);
}

TEST(GainRamp, volumeFollowsTheFaderCurve)
{
    struct Case
    {
        float volume, gain;
    };
    // In decibels the gains are 0, +10, -20, -30 and -70. Volume 0.0 is therefore very quiet but
    // not silent. The tolerance scales with the gain, as a fixed one would be meaningless for the
    // smallest value.
    for (const auto& c : {Case{0.8f, 1.0f}, Case{1.0f, 3.1622777f}, Case{0.4f, 0.1f},
                          Case{0.24f, 0.031622775f}, Case{0.0f, 0.00031622776f}})
        EXPECT_NEAR(volumeToGain(c.volume), c.gain, c.gain * 1e-5f) << c.volume;
}

TEST(GainRamp, aFreshRampFadesInOverFourMillisecondsThenHoldsExactly)
{
    GainRamp ramp;
    auto buffer = nodetest::filledBlock(1, 512, 1.0f);
    ramp.apply(buffer, 0, 1.0f);

    // Four milliseconds at 44100 Hz are 176.4 samples, so the gain grows by 1/176.4, about
    // 0.00567, per sample. Sample 0 is multiplied by 0 and sample 176 by about 0.998.
    for (int i = 0; i <= 176; ++i)
        ASSERT_NEAR(buffer.getSample(0, i), static_cast<float>(i) * 0.0056689344f, 1e-4f) << i;
    // Another full step at sample 177 would give 1.003, so the ramp has to stop at the target.
    // Exact equality shows that no rounding error remains from the summed steps.
    for (int i = 177; i < 512; ++i)
        ASSERT_EQ(buffer.getSample(0, i), 1.0f) << i;
    EXPECT_EQ(ramp.getCurrent(), 1.0f);
}

TEST(GainRamp, aClearBufferJumpsToTheTargetWithoutTouchingSamples)
{
    GainRamp ramp;
    juce::AudioBuffer<float> buffer(1, 64);
    // Sets the buffer's cleared flag. Asking for a write pointer would drop it, so the last check
    // also shows that the ramp requested none.
    buffer.clear();
    ramp.apply(buffer, 0, 0.5f);
    EXPECT_EQ(ramp.getCurrent(), 0.5f);
    EXPECT_TRUE(buffer.hasBeenCleared());
}

TEST(GainRamp, aRampLongerThanTheBlockContinuesInTheNextAndFollowsTheRate)
{
    GainRamp ramp;
    ramp.setSampleRate(88200.0);
    // At 88200 Hz the ramp takes 352.8 samples. The 100 samples of the first block therefore bring
    // the gain only to about 0.283.
    EXPECT_FLOAT_EQ(ramp.getStep(), 1000.0f / (88200.0f * 4.0f));

    auto first = nodetest::filledBlock(1, 100, 1.0f);
    ramp.apply(first, 0, 1.0f);
    const float reached = ramp.getCurrent();
    EXPECT_NEAR(reached, 100.0f * ramp.getStep(), 1e-4f);

    auto second = nodetest::filledBlock(1, 10, 1.0f);
    ramp.apply(second, 0, 1.0f);
    // The first sample of a block gets the gain reached so far, before a further step is added, so
    // there is no jump between blocks.
    EXPECT_NEAR(second.getSample(0, 0), reached, 1e-6f);
}

TEST(MasterVolume, routesEachEnabledOutputBusFromItsInputBusAtTheMasterGain)
{
    MasterVolumeNode master;
    // Only stereo buses 0 and 2 are enabled, and enabled channels are packed without gaps in the
    // buffer. Output channels 4 and 5 thus land in buffer channels 2 and 3, while channel 2 of the
    // disabled bus 1 maps to -1.
    ASSERT_TRUE(master.getBus(false, 0)->enable());
    ASSERT_TRUE(master.getBus(false, 2)->enable());
    EXPECT_EQ(master.getMappedChannel(0), 0);
    EXPECT_EQ(master.getMappedChannel(1), 1);
    EXPECT_EQ(master.getMappedChannel(2), -1);
    EXPECT_EQ(master.getMappedChannel(4), 2);
    EXPECT_EQ(master.getMappedChannel(5), 3);

    master.setParameterValue(0, 0.4f); // -20 dB
    master.prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(32, 512);
    juce::MidiBuffer midi;
    // Two blocks: the first fades in from silence, the second is steady.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Processing overwrites the input, so it is refilled for each pass. Channel c holds c + 1,
        // which makes the source recognisable: buffer channel 2 must end as 5 * 0.1, from input
        // channel 4.
        for (int c = 0; c < 32; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), static_cast<float>(c + 1), 512);
        master.processBlock(buffer, midi);
    }

    EXPECT_NEAR(buffer.getSample(0, 500), 1.0f * 0.1f, 1e-5f);
    EXPECT_NEAR(buffer.getSample(1, 500), 2.0f * 0.1f, 1e-5f);
    EXPECT_NEAR(buffer.getSample(2, 500), 5.0f * 0.1f, 1e-5f);
    EXPECT_NEAR(buffer.getSample(3, 500), 6.0f * 0.1f, 1e-5f);
}

TEST(MasterVolume, startsWithEveryOutputDisabledAndProcessesNothing)
{
    MasterVolumeNode master;
    EXPECT_EQ(master.getTotalNumInputChannels(), 32);
    EXPECT_EQ(master.getTotalNumOutputChannels(), 0);
    EXPECT_EQ(master.getBus(true, 0)->getName(), "Main Stereo Out");
    EXPECT_EQ(master.getBus(false, 15)->getName(), "Aux Stereo Out (16)");

    auto buffer = nodetest::filledBlock(32, 64, 1.0f);
    juce::MidiBuffer midi;
    master.processBlock(buffer, midi);
    // Sample 63 would still lie inside a fade-in of 4 ms, so an unchanged 1.0 shows that no gain
    // was applied.
    EXPECT_EQ(buffer.getSample(0, 63), 1.0f);
}

TEST(LevelMeter, publishesTheLargestSampleLimitedToPlusTenDecibels)
{
    struct Case
    {
        int channels;
        float left, right;
        float expectedLeft, expectedRight;
    };
    // Peaks are absolute, so -0.75 reads as 0.75. 5.0 is limited to 3.1622777, which is 10 to the
    // power 10/20, and NAN counts as 0.
    for (const auto& c : {Case{2, 0.5f, -0.75f, 0.5f, 0.75f}, Case{2, 5.0f, 0.1f, 3.1622777f, 0.1f},
                          Case{1, 0.5f, 0.0f, 0.5f, 0.0f}, Case{2, NAN, 0.0f, 0.0f, 0.0f}})
    {
        DigitalLevelMeterNode meter;
        if (c.channels == 1)
            meter.getPeak(true)->store(0.3f); // a mono block resets the right side
        juce::AudioBuffer<float> buffer(c.channels, 16);
        // A new AudioBuffer does not initialise its samples. Without the clear, leftover memory
        // could exceed the values planted at samples 7 and 9.
        buffer.clear();
        buffer.setSample(0, 7, c.left);
        if (c.channels > 1)
            buffer.setSample(1, 9, c.right);
        juce::MidiBuffer midi;
        meter.processBlock(buffer, midi);

        EXPECT_EQ(meter.getPeak(false)->load(), c.expectedLeft);
        EXPECT_EQ(meter.getPeak(true)->load(), c.expectedRight);

        meter.reset();
        EXPECT_EQ(meter.getPeak(false)->load(), 0.0f);
    }
}

// Logs the calls in order, with each block's length, so one joined string shows both the sequence
// and the sizes.
class RecordingSink : public audio::AudioSink
{
public:
    void start() override { calls.add("start"); }
    void write(const juce::AudioBuffer<float>& block) override
    {
        calls.add("write " + juce::String(block.getNumSamples()));
    }
    void stop() override { calls.add("stop"); }

    juce::StringArray calls;
};

TEST(StreamToFile, startsAndStopsTheSinkWithTheTransportAndFeedsItEveryBlock)
{
    StreamToFileNode node;
    RecordingSink sink;
    nodetest::FixedPlayHead head;
    node.setSink(&sink);
    node.setPlayHead(&head);

    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;
    // The first stopped block is written without a start. The change to playing calls start before
    // that block's write, the second playing block only writes, and the change back calls stop
    // before the write.
    for (bool playing : {false, true, true, false})
    {
        head.set(0.0, 120.0, playing);
        node.processBlock(buffer, midi);
    }
    EXPECT_EQ(sink.calls.joinIntoString(","), "write 32,start,write 32,write 32,stop,write 32");
}

TEST(StreamToFile, withoutAPlayHeadItOnlyWritesAndWithoutASinkItDoesNothing)
{
    StreamToFileNode node;
    RecordingSink sink;
    juce::AudioBuffer<float> buffer(2, 8);
    juce::MidiBuffer midi;
    // Runs without a sink; the log below must hold only the two later blocks.
    node.processBlock(buffer, midi);

    node.setSink(&sink);
    node.processBlock(buffer, midi);
    node.processBlock(buffer, midi);
    EXPECT_EQ(sink.calls.joinIntoString(","), "write 8,write 8");
}

} // namespace
