/*
 * Checks that the parameter objects a host sees through the processor agree with the
 * ParameterManagerImpl behind them. The fixture fills one manager, attaches its parameters to a
 * stub processor, and each test then changes one side and reads the other. Values, names, display
 * texts, step counts, defaults and the meta flag are covered, including the limits applied on the
 * way to the host.
 */
#include "PerformanceParameters.h"
#include "core/parameters/HostParameter.h"
#include "core/document/ModifiedFlag.h"
#include "core/parameters/ParameterManagerImpl.h"
#include "foundation/notification/AsyncBroadcaster.h"
#include "support/StubProcessor.h"

#include <gtest/gtest.h>

namespace
{

using SmallProcessor = testsupport::StubProcessor;

// Counts the change callbacks and answers each value with one 28-character text, long enough to
// show where the host's copy is cut.
class SilentCore : public ParameterManagerImpl::Core
{
public:
    int changes = 0;
    void parameterChanged(int, int, float) override { ++changes; }
    juce::String getParameterTextForValue(int, float) const override
    {
        return "a provided text that is long";
    }
    juce::String getParameterTextForInteger(int, int) const override { return {}; }
};

// The manager is built from the broadcaster, core and modified flag, so these must stay declared
// before it. The constructor sets up the slots before addAll attaches them to the processor.
struct HostParameterTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    AsyncBroadcaster broadcaster{30};
    SilentCore core;
    ModifiedFlag modified{nullptr};
    ParameterManagerImpl manager{broadcaster, core, modified};
    SmallProcessor processor;

    HostParameterTest()
    {
        setUpPerformanceParameters(manager);
        HostParameter::addAll(processor, manager);
    }

    juce::AudioProcessorParameter& parameter(int i) { return *processor.getParameters()[i]; }
};

TEST_F(HostParameterTest, theHostSeesOneParameterPerSlotWithItsName)
{
    ASSERT_EQ(processor.getParameters().size(), 256);
    EXPECT_EQ(parameter(0).getName(100), "Param000");
    EXPECT_EQ(parameter(255).getName(100), "Param255");
    // The length limit cuts the name: "Param012" at six characters leaves "Param0".
    EXPECT_EQ(parameter(12).getName(6), "Param0");
    EXPECT_EQ(parameter(12).getLabel(), "%");
    EXPECT_EQ(parameter(12).getParameterIndex(), 12);
}

TEST_F(HostParameterTest, theHostSetsAndReadsTheManagersValue)
{
    parameter(7).setValue(0.5f);
    EXPECT_EQ(manager.getValue(7), 0.5f);
    EXPECT_EQ(core.changes, 1);

    manager.setValue(0, 7, 0.25f);
    EXPECT_EQ(parameter(7).getValue(), 0.25f);

    // A host value above the range is clamped, so 1.5 arrives as 1.0.
    parameter(7).setValueNotifyingHost(1.5f);
    EXPECT_EQ(manager.getValue(7), 1.0f);
}

TEST_F(HostParameterTest, theHostGetsTheDisplayTextAndReadsTypedTextBack)
{
    parameter(3).setValue(0.5f);

    EXPECT_EQ(parameter(3).getCurrentValueAsText(), "50.00%");
    EXPECT_EQ(parameter(3).getText(0.125f, 100), "12.50%");
    EXPECT_FLOAT_EQ(parameter(3).getValueForText("75%"), 0.75f);
    // Text that is not a number gives 0.5, the value the parameter already has.
    EXPECT_FLOAT_EQ(parameter(3).getValueForText("nonsense"), 0.5f);
}

// Two limits apply: the text is cut to 16 characters even if the host allows 1024, and a smaller
// host limit shortens it further, so 4 leaves "a pr".
TEST_F(HostParameterTest, textsLongerThanFifteenCharactersAreCutToSixteen)
{
    manager.setTextKind(3, ParameterManager::providedText);

    EXPECT_EQ(parameter(3).getText(0.5f, 1024), "a provided text ");
    EXPECT_EQ(parameter(3).getText(0.5f, 4), "a pr");
}

// An enum curve has max - min + 1 steps: 0 to 3 gives 4 and 0 to 1 gives 2. The ranges 0 to 0 and
// 0 to -1 would give 1 and 0, so they report 0x7FFFFFFF, as the linear curve does.
TEST_F(HostParameterTest, fewerThanTwoStepsAreReportedAsContinuous)
{
    const struct
    {
        int curve;
        float min, max;
        int steps;
    } cases[] = {
        {ParameterManager::linearCurve, 0.0f, 100.0f, 0x7FFFFFFF},
        {ParameterManager::enumCurve, 0.0f, 3.0f, 4},
        {ParameterManager::enumCurve, 0.0f, 1.0f, 2},
        {ParameterManager::enumCurve, 0.0f, 0.0f, 0x7FFFFFFF},
        {ParameterManager::enumCurve, 0.0f, -1.0f, 0x7FFFFFFF},
    };

    for (auto& c : cases)
    {
        manager.setDisplay(5, c.curve, c.min, c.max, 0, "");
        EXPECT_EQ(parameter(5).getNumSteps(), c.steps) << c.curve << " " << c.max;
    }
}

TEST_F(HostParameterTest, defaultsAndMetaParametersComeFromTheManager)
{
    manager.setDefaultValue(9, 0.4f);
    // The restore pass set here is what makes slot 9 a meta parameter; slot 8 is left alone as the
    // counterexample.
    manager.setRestorePass(9, 1);

    EXPECT_EQ(parameter(9).getDefaultValue(), 0.4f);
    EXPECT_TRUE(parameter(9).isMetaParameter());
    EXPECT_FALSE(parameter(8).isMetaParameter());
}

} // namespace
