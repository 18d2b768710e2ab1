/*
 * Checks how a tag naming a parameter index becomes a sink, and how that sink reads and writes the
 * parameter. The fixture hands one FakeParameters object to the provider as both reader and
 * changer, so a value written through NumericResponse::setValue lands in changeParameter and comes
 * back through getParameterValue. The tests can thus compare the logged write, the clamped store
 * and the value read back. They also cover the tag's own contents, a tag without an index and
 * indices beyond the parameter count.
 */
#include "foundation/text/LexicalConverters.h"
#include "foundation/parameters/ParameterChanger.h"
#include "foundation/parameters/ParameterReader.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/sinks/ExternalParameterSinkProvider.h"
#include "patch/dataflow/CallState.h"

#include "MappingsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

/** 256 parameters that clamp to 0..1 as the core's store does, and a log of every change. */
class FakeParameters : public ParameterReader, public ParameterChanger
{
public:
    // Holds the value as it arrived, before clamping, so a test can tell what the sink sent from
    // what the store kept.
    struct Change
    {
        int index;
        int samplePosition;
        float value;
    };

    std::array<float, 256> values{};
    std::vector<Change> changes;

    // Makes 0 to 255 the valid indices; the out-of-range test relies on this by trying -1 and 256,
    // the nearest values on either side.
    int getNumParameters() const override { return 256; }
    juce::String getParameterName(int index) const override { return "Param" + juce::String(index); }
    float getParameterValueForText(int, const juce::String&) const override { return 0.0f; }
    int findParameterForKey(const ParameterKey&) const override { return -1; }
    ParameterKey getParameterKey(int) const override { return {}; }
    // at() throws for an index outside the array, and -1 turns into a huge size_t, so a bad index
    // that gets this far fails the test instead of reading stray memory.
    float getParameterValue(int index) const override { return values.at(static_cast<size_t>(index)); }
    float getParameterDefaultValue(int) const override { return 0.0f; }
    juce::String getParameterText(int) const override { return {}; }
    int getParameterNumSteps(int) const override { return 0x7FFFFFFF; }
    juce::String getParameterExtraText(int, int) const override { return {}; }
    juce::String getParameterTextForValue(int, float) const override { return {}; }
    juce::String getParameterFullText(int, int) const override { return {}; }

    void setParameterNotifyingHost(int, float) override {}
    void beginParameterChangeGesture(int) override {}
    void endParameterChangeGesture(int) override {}
    void changeParameter(int index, int samplePosition, float value) override
    {
        // The log takes the raw value and the store the clamped one: writing 1.5 logs 1.5 but
        // leaves 1.0 in values.
        changes.push_back({index, samplePosition, value});
        values.at(static_cast<size_t>(index)) = juce::jlimit(0.0f, 1.0f, value);
    }
};

class ExternalParameterSinkTest : public ::testing::Test
{
protected:
    FakeParameters parameters;
    // Members are built in declaration order, so parameters must stay above the provider that is
    // constructed from it.
    controller::ExternalParameterSinkProvider provider{parameters, parameters};
    dataflow::CallState state{dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              false, 0, 0};

    controller::NumericResponse& numeric(controller::Sink& sink)
    {
        // The reference form of dynamic_cast throws std::bad_cast when the sink has no numeric
        // response, so callers need no null check.
        return dynamic_cast<controller::NumericResponse&>(sink);
    }
};

TEST_F(ExternalParameterSinkTest, ProviderIsTheGroupOfPerformanceParameters)
{
    EXPECT_EQ(provider.getName(), "Performance Parameter");
    EXPECT_EQ(provider.getOwnerId(), "performanceParameter");
}

TEST_F(ExternalParameterSinkTest, TagNamesTheParameterIndexUnderItsOwnerId)
{
    auto tag = controller::makeExternalParameterSinkTag(42);
    EXPECT_EQ(tag.size(), 2);
    EXPECT_EQ(tag.getString("OwnerId"), "performanceParameter");
    EXPECT_EQ(tag.getString("Index"), "42");
}

TEST_F(ExternalParameterSinkTest, SinkIsANumericValueOverZeroToOneShownWithTwoDecimals)
{
    auto sink = provider.createSink(controller::makeExternalParameterSinkTag(3));
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->getName(), "value");

    EXPECT_EQ(mappingstest::supportedResponses(*sink), "numeric");

    auto& response = numeric(*sink);
    EXPECT_TRUE(response.hasValue());
    auto range = response.getRange().getRange();
    EXPECT_EQ(range.minimum, 0.0);
    EXPECT_EQ(range.maximum, 1.0);
    EXPECT_EQ(range.interval, 0.0);
    EXPECT_EQ(response.getConverter(), lexical::decimal());
    // Compared exactly as doubles, so a detour through float, which cannot hold 0.37 to the same
    // precision, would fail here.
    EXPECT_EQ(response.fromNormalised(0.37), 0.37);
}

TEST_F(ExternalParameterSinkTest, ValuesReachTheChangerAndAreReadBackThroughTheReader)
{
    auto sink = provider.createSink(controller::makeExternalParameterSinkTag(200));
    auto& response = numeric(*sink);

    struct Case
    {
        double written;
        float stored;
    };
    // One value inside the range and one beyond each end: the sink passes 1.5 and -0.2 on
    // unclamped, and the reads give 1.0 and 0.0 because the store clamps.
    for (auto c : {Case{0.25, 0.25f}, Case{1.5, 1.0f}, Case{-0.2, 0.0f}})
    {
        response.setValue(c.written, state);
        ASSERT_FALSE(parameters.changes.empty());
        EXPECT_EQ(parameters.changes.back().index, 200);
        EXPECT_EQ(parameters.changes.back().samplePosition, 0);
        EXPECT_FLOAT_EQ(parameters.changes.back().value, static_cast<float>(c.written));
        EXPECT_FLOAT_EQ(static_cast<float>(response.getValue()), c.stored) << c.written;
    }
}

TEST_F(ExternalParameterSinkTest, TagWithoutIndexAddressesParameterZero)
{
    controller::Tag tag;
    tag.setString("OwnerId", "performanceParameter");
    auto sink = provider.createSink(tag);
    ASSERT_NE(sink, nullptr);

    numeric(*sink).setValue(0.5, state);
    // Asserted rather than expected, because the next line reads element 0 and an empty log has
    // none.
    ASSERT_EQ(parameters.changes.size(), 1u);
    EXPECT_EQ(parameters.changes[0].index, 0);
}

TEST_F(ExternalParameterSinkTest, IndexOutsideTheParametersMakesASinkThatReadsZeroAndWritesNothing)
{
    // Parameter 0 gets a value other than zero so that a sink falling back to it would read 0.8
    // and be told apart from one that reads nothing.
    parameters.values[0] = 0.8f;
    for (int index : {-1, 256, 100000})
    {
        auto sink = provider.createSink(controller::makeExternalParameterSinkTag(index));
        ASSERT_NE(sink, nullptr) << index;
        numeric(*sink).setValue(0.5, state);
        EXPECT_EQ(numeric(*sink).getValue(), 0.0) << index;
    }
    EXPECT_TRUE(parameters.changes.empty());
}

} // namespace
