/*
 * Checks the sink that writes controller values into a parameter of an audio processor. Two fake
 * processors have the same two parameters, but only NodeProcessor also implements ParameterKinds,
 * which lets a parameter be a switch or bring its own converter. Tests build a sink on a processor
 * or on a shared slot, set values or states through it, and read the parameter back.
 */
#include "MappingsTestSupport.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/base/ParameterKinds.h"
#include "mappings/base/PluginSink.h"
#include "patch/dataflow/CallState.h"
#include "support/StubProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mappingstest;

namespace
{

/** A processor with a "level" and an "on" parameter, both starting at 0. */
class TwoParameterProcessor : public testsupport::StubProcessor
{
public:
    TwoParameterProcessor()
    {
        // The processor takes ownership of the parameter, so the raw pointers are valid for as
        // long as it lives. The order of adding sets the indices: level is 0 and on is 1.
        addParameter(level = new juce::AudioParameterFloat({"level", 1}, "level", 0.0f, 1.0f, 0.0f));
        addParameter(on = new juce::AudioParameterFloat({"on", 1}, "on", 0.0f, 1.0f, 0.0f));
    }

    const juce::String getName() const override { return "two"; }
    bool acceptsMidi() const override { return false; }

    juce::AudioParameterFloat* level;
    juce::AudioParameterFloat* on;
};

/** A built-in node of the mixer: "on" is a switch, "level" shown in decibels. */
class NodeProcessor : public TwoParameterProcessor, public controller::ParameterKinds
{
public:
    bool isParameterToggle(int index) const override { return index == 1; }
    const LexicalConverter<double>* getParameterConverter(int index) const override
    {
        return index == 0 ? lexical::iec268dB() : nullptr;
    }
};

} // namespace

TEST(PluginSink, NumbersAreClampedIntoZeroToOneAndNaNIsRefused)
{
    TwoParameterProcessor plugin;
    controller::PluginSink sink(&plugin, 0, controller::Tag());
    auto state = tickState();

    // The order of the rows counts. The NaN row follows 0.25 and expects 0.25 again, because a
    // refused value leaves the parameter as it was. Infinity is clamped to 1 like any number that
    // is too large.
    const std::pair<double, float> cases[] = {{1.7, 1.0f},
                                              {-0.2, 0.0f},
                                              {0.25, 0.25f},
                                              {std::numeric_limits<double>::quiet_NaN(), 0.25f},
                                              {std::numeric_limits<double>::infinity(), 1.0f},
                                              {-1e300, 0.0f}};

    for (auto [input, written] : cases)
    {
        sink.setValue(input, state);
        EXPECT_EQ(plugin.level->get(), written) << input;
        EXPECT_DOUBLE_EQ(sink.getValue(), written) << input;
    }
}

TEST(PluginSink, TheStateIsOnFromHalfwayAndWritesTheEnds)
{
    NodeProcessor node;
    controller::PluginSink sink(&node, 1, controller::Tag());
    auto state = tickState();

    *node.on = 0.5f;
    // The threshold belongs to the on side: 0.5 is on and 0.49 is off.
    EXPECT_TRUE(sink.getState());
    *node.on = 0.49f;
    EXPECT_FALSE(sink.getState());

    // States write the ends of the range, 1 and 0, whatever the parameter held before.
    sink.setState(true, state);
    EXPECT_EQ(node.on->get(), 1.0f);
    sink.setState(false, state);
    EXPECT_EQ(node.on->get(), 0.0f);
}

TEST(PluginSink, ANodesSwitchIsBooleanAndEveryOtherParameterNumericOverZeroToOne)
{
    TwoParameterProcessor plugin;
    NodeProcessor node;
    struct Case
    {
        const char* what;
        juce::AudioProcessor* processor;
        int parameter;
        const char* responses;
        const LexicalConverter<double>* converter;
    };
    // The same "on" parameter is numeric in the plug-in and boolean in the node, so the kind comes
    // from ParameterKinds and not from the parameter. A plug-in falls back to the decimal
    // converter, and the node's switch has none.
    const Case cases[] = {
        {"plug-in level", &plugin, 0, "numeric", lexical::decimal()},
        {"plug-in on", &plugin, 1, "numeric", lexical::decimal()},
        {"node level", &node, 0, "numeric", lexical::iec268dB()},
        {"node switch", &node, 1, "boolean", nullptr},
    };

    for (const auto& c : cases)
    {
        controller::PluginSink sink(c.processor, c.parameter, controller::Tag());
        EXPECT_EQ(supportedResponses(sink), c.responses) << c.what;
        // Pointers are compared, so the sink must hand out the shared converter itself and not one
        // that merely behaves alike.
        EXPECT_EQ(sink.getConverter(), c.converter) << c.what;
        const auto range = sink.getRange().getRange();
        EXPECT_EQ(range.minimum, 0.0) << c.what;
        EXPECT_EQ(range.maximum, 1.0) << c.what;
        // An interval of 0 means there are no steps.
        EXPECT_EQ(range.interval, 0.0) << c.what;
        EXPECT_EQ(sink.getName(), c.parameter == 0 ? "level" : "on") << c.what;
    }
}

TEST(PluginSink, ARemovedProcessorIsNeverReachedAndARecreatedOneIsAgain)
{
    auto first = std::make_unique<TwoParameterProcessor>();
    // The sink and the test share the slot, so the processor behind it can change without the sink
    // being made again.
    auto slot = std::make_shared<controller::ProcessorSlot>(first.get());
    controller::PluginSink sink(slot, 0, controller::Tag());
    auto state = tickState();

    // The slot is emptied before the processor is destroyed. In the other order it would point to
    // a dead object for a moment.
    slot->set(nullptr);
    first.reset();
    // Without a processor the write is dropped, and reading gives 0, off and an empty name.
    sink.setValue(0.75, state);
    EXPECT_EQ(sink.getValue(), 0.0);
    EXPECT_FALSE(sink.getState());
    EXPECT_EQ(sink.getName(), "");

    TwoParameterProcessor second;
    // The sink finds the new processor through the slot and uses parameter 0 there. 0.75 has an
    // exact float form, so the plain comparison holds.
    slot->set(&second);
    sink.setValue(0.75, state);
    EXPECT_EQ(second.level->get(), 0.75f);
    EXPECT_EQ(sink.getName(), "level");
}
