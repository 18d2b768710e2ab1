/*
 * Checks the sinks through which mappings write to a module's attributes. A provider holds pairs
 * of matcher and factory; given a tag, it lets the first matching pair build a sink, and the sink
 * then reads and writes the attribute with clamping, truncation and change detection. The rig owns
 * the attributes as well as the provider, so tests can compare what a sink reports with what is
 * stored, and can destroy the provider or delete the operator while sinks still exist. One counter
 * collects the notifications of all the attributes.
 */
#include "MappingsTestSupport.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/TargetTags.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "patch/dataflow/CallState.h"
#include "support/BroadcastCounter.h"
#include "support/SequencerPatch.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mappingstest;

namespace
{

// The cast to a reference throws when the sink has no numeric response, so a wrong kind of sink
// fails the test at once. The result is valid as long as the sink lives.
controller::NumericResponse& numeric(controller::Sink& sink)
{
    return dynamic_cast<controller::NumericResponse&>(sink);
}

/** An operator of the patch with a sink provider and attributes of each kind it can offer. */
struct SinkRig
{
    SinkRig()
    {
        // The operator's id 12 is where the owner id "module-12" in the tests comes from.
        provider =
            std::make_unique<module::ModuleSinkProvider>(*patch.add(operators::types::monoStepSequencer, 12));
        provider->addSink(module::makeAttrMatcher("channel"),
                          module::makeBasicTypeSinkFactory("channel", channel, lexical::decimal()));
        // The sink's name differs from the attribute's on purpose: a tag is matched by "speed",
        // while the sink calls itself "+speed". The null argument means that it has no text
        // converter.
        provider->addSink(module::makeAttrMatcher("speed"),
                          module::makeBasicTypeSinkFactory<CnAttrDouble>("+speed", speed, nullptr));
        provider->addSink(module::makeAttrMatcher("mode"),
                          module::makeBasicTypeSinkFactory<AttrEnum>("mode", mode, nullptr));
        provider->addSink(module::makeAttrMatcher("enabled"),
                          module::makeBoolSinkFactory("enabled", enabled));
        // The attributes have different types, so the list names their common base explicitly for
        // the loop to work.
        for (Attribute* a : std::initializer_list<Attribute*>{&channel, &speed, &mode, &enabled})
            a->addNotifier(std::make_unique<CountingNotifier>(notified));
    }

    // Null when no pair accepts the tag; otherwise the caller owns the sink, which may outlive the
    // provider.
    std::unique_ptr<controller::Sink> sink(const juce::String& attribute)
    {
        return provider->createSink(controller::makeAttributeSinkTag(provider->getOwnerId(), attribute));
    }

    testsupport::SequencerPatch patch;
    CnAttrInt channel{1, 1, 16};
    CnAttrDouble speed{0.0, -8.0, 8.0};
    // Five choices, which the sink presents as the range 0 to 4.
    AttrEnum mode{5, 0};
    AttrBool enabled{false};
    int notified = 0;
    // Declared last and so destroyed first, while the patch and the attributes it was set up with
    // still exist.
    std::unique_ptr<module::ModuleSinkProvider> provider;
};

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(AttributeSinks, TargetTagsNameAnAttributeOrAWholeModule)
{
    auto attribute = controller::makeAttributeSinkTag("module-12", "channel");
    EXPECT_EQ(attribute.size(), 3);
    EXPECT_EQ(attribute.getString("OwnerId"), "module-12");
    EXPECT_EQ(attribute.getString("Type"), "attribute");
    EXPECT_EQ(attribute.getString("Attribute"), "channel");

    // One helper takes the owner id as text and the other the bare number, and both must arrive at
    // the same OwnerId. A module's tag has no further entries, which is how it differs from an
    // attribute's.
    auto module = controller::makeModuleTargetTag(12);
    EXPECT_EQ(module.size(), 1);
    EXPECT_EQ(module.getString("OwnerId"), "module-12");
}

TEST(AttributeSinks, TheProviderAsksItsPairsInOrderAndOnlyTheFirstMatchingOne)
{
    SinkRig rig;
    EXPECT_EQ(rig.provider->getOwnerId(), "module-12");
    EXPECT_EQ(rig.sink("channel")->getName(), "channel");
    EXPECT_EQ(rig.sink("speed")->getName(), "+speed");
    EXPECT_EQ(rig.sink("nothing"), nullptr);
    // This tag names no attribute, so none of the four matchers accepts it.
    EXPECT_EQ(rig.provider->createSink(controller::makeModuleTargetTag(12)), nullptr);

    // A later pair that accepts everything is not asked for tags an earlier one took.
    struct NullFactory : module::SinkFactory
    {
        std::unique_ptr<controller::Sink> createSink(const controller::Tag&) override { return nullptr; }
    };
    // Pairs are asked in the order they were added. If this one came first, its factory would
    // answer null for "channel" too.
    rig.provider->addSink(module::makeAnySinkMatcher(), new NullFactory);
    EXPECT_NE(rig.sink("channel"), nullptr);
    EXPECT_EQ(rig.provider->createSink(controller::makeModuleTargetTag(12)), nullptr);
}

TEST(AttributeSinks, EachSinkReportsItsResponseRangeConverterAndValue)
{
    SinkRig rig;
    // The values differ from the ones the attributes were built with, so a sink that reported a
    // default would be noticed.
    rig.channel.setValue(9);
    rig.speed.setValue(2.5);
    rig.mode.setValue(3);
    rig.enabled.setValue(true);

    struct Case
    {
        const char* attribute;
        const char* responses;
        controller::Range::Values range;
        double value;
        bool converted;
    };
    // Attributes with whole numbers have an interval of 1, and the continuous speed has 0. A
    // converter is expected just for the channel, the one numeric sink that was given one.
    const Case cases[] = {
        {"channel", "numeric", {1, 16, 1}, 9.0, true},
        {"speed", "numeric", {-8, 8, 0}, 2.5, false},
        {"mode", "numeric", {0, 4, 1}, 3.0, false},
    };

    for (const auto& c : cases)
    {
        auto sink = rig.sink(c.attribute);
        ASSERT_NE(sink, nullptr) << c.attribute;
        EXPECT_EQ(supportedResponses(*sink), c.responses) << c.attribute;
        auto& response = numeric(*sink);
        const auto range = response.getRange().getRange();
        EXPECT_EQ(range.minimum, c.range.minimum) << c.attribute;
        EXPECT_EQ(range.maximum, c.range.maximum) << c.attribute;
        EXPECT_EQ(range.interval, c.range.interval) << c.attribute;
        EXPECT_TRUE(response.hasValue());
        EXPECT_EQ(response.getValue(), c.value) << c.attribute;
        EXPECT_EQ(response.getConverter() != nullptr, c.converted) << c.attribute;
    }

    // Kept out of the table because it offers the boolean response alone and has no range or
    // converter to compare.
    auto flag = rig.sink("enabled");
    EXPECT_EQ(supportedResponses(*flag), "boolean");
    auto& state = dynamic_cast<controller::BooleanResponse&>(*flag);
    EXPECT_TRUE(state.hasState());
    EXPECT_TRUE(state.getState());
}

TEST(AttributeSinks, ValuesAreClampedAsDoublesBeforeTruncationAndNaNIsRefused)
{
    struct Case
    {
        const char* attribute;
        double before;
        double input;
        double stored;
    };
    // Converting a double such as 1e300 to int is undefined in C++, so the limit has to be applied
    // first, giving 16 for the channel. Within the limits the fraction is cut off and not rounded:
    // 7.8 becomes 7. NaN compares false with both limits, so it needs a check of its own and
    // leaves the earlier value in place. Speed keeps its fraction, as 3.25 shows.
    const Case cases[] = {
        {"channel", 5, 0.9, 1},        {"channel", 5, 16.99, 16},
        {"channel", 5, -3.7, 1},       {"channel", 5, 7.8, 7},
        {"channel", 5, notANumber, 5}, {"channel", 5, infinity, 16},
        {"channel", 5, -infinity, 1},  {"channel", 5, 1e300, 16},
        {"channel", 5, -1e300, 1},     {"mode", 2, 7, 4},
        {"mode", 2, 3.9, 3},           {"mode", 2, -0.5, 0},
        {"mode", 2, notANumber, 2},    {"mode", 2, 1e300, 4},
        {"speed", 1, 3.25, 3.25},      {"speed", 1, 1e300, 8},
        {"speed", 1, -infinity, -8},   {"speed", 1, notANumber, 1},
    };

    for (const auto& c : cases)
    {
        SinkRig rig;
        auto sink = rig.sink(c.attribute);
        auto state = tickState();
        // The starting value goes through the same sink, so the rows with NaN can show that it
        // survives the second call.
        numeric(*sink).setValue(c.before, state);
        numeric(*sink).setValue(c.input, state);
        EXPECT_EQ(numeric(*sink).getValue(), c.stored) << c.attribute << " " << c.input;
    }
}

TEST(AttributeSinks, ProportionsMapOntoTheAttributesLimits)
{
    SinkRig rig;
    struct Case
    {
        const char* attribute;
        double proportion;
        double value;
    };
    // The value is the minimum plus the proportion times the width of the range: 0.5 of 0 to 4 is
    // 2, and 0.53 of -8 to 8 is 0.48. A proportion of 2.0 would give 24 and is held at 8.
    const Case cases[] = {
        {"mode", 1.0, 4},     {"mode", 0.5, 2},    {"mode", 0.0, 0},
        {"channel", 1.0, 16}, {"channel", 0.0, 1}, {"speed", 0.53, -8.0 + 0.53 * 16.0},
        {"speed", 2.0, 8},
    };

    // The temporary sink lives until the end of the full expression, long enough for the call on
    // the reference taken from it.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(numeric(*rig.sink(c.attribute)).fromNormalised(c.proportion), c.value)
            << c.attribute << " " << c.proportion;
}

TEST(AttributeSinks, OnlyAChangeNotifies)
{
    SinkRig rig;
    auto channel = rig.sink("channel");
    auto flag = rig.sink("enabled");
    auto state = tickState();

    numeric(*channel).setValue(1.0, state);
    // The channel starts at 1, and 1.9 is cut to 1 before the comparison, so neither write counts
    // as a change.
    numeric(*channel).setValue(1.9, state);
    EXPECT_EQ(rig.notified, 0);

    auto& flagState = dynamic_cast<controller::BooleanResponse&>(*flag);
    flagState.setState(true, state);
    flagState.setState(true, state);
    EXPECT_EQ(rig.notified, 1);
    EXPECT_TRUE(rig.enabled.getValue());
}

TEST(AttributeSinks, ASinkThatOutlivesItsOperatorsProviderLeavesTheAttributeAlone)
{
    SinkRig rig;
    auto channel = rig.sink("channel");
    auto flag = rig.sink("enabled");
    rig.channel.setValue(4);
    // The attributes belong to the rig and remain, so the test can still look at what the orphaned
    // sinks did to them.
    rig.provider.reset();

    auto state = tickState();
    numeric(*channel).setValue(12.0, state);
    dynamic_cast<controller::BooleanResponse&>(*flag).setState(true, state);

    EXPECT_EQ(rig.channel.getValue(), 4);
    EXPECT_FALSE(rig.enabled.getValue());
    // The sink no longer reads the attribute, which holds 4, and answers 1, the lower limit. Its
    // range still works, so a full proportion maps to 16.
    EXPECT_EQ(numeric(*channel).getValue(), 1.0);
    EXPECT_EQ(numeric(*channel).fromNormalised(1.0), 16.0);
    EXPECT_FALSE(dynamic_cast<controller::BooleanResponse&>(*flag).getState());
}

TEST(AttributeSinks, RenamingTheOperatorRenamesTheGroupAndKeepsTheOwnerId)
{
    SinkRig rig;
    // Attached before the rename, so that it counts the one broadcast the rename causes.
    testsupport::BroadcastCounter broadcasts(*rig.provider);
    auto* sequencer = rig.patch.patch.findOperator(12);
    ASSERT_NE(sequencer, nullptr);

    sequencer->getNameAttribute()->setValue("Bass line");

    EXPECT_EQ(broadcasts.count, 1);
    EXPECT_EQ(rig.provider->getName(), "Bass line");
    // The owner id is built from the operator's number and not from its name, so tags that refer
    // to the module keep matching after a rename.
    EXPECT_EQ(rig.provider->getOwnerId(), "module-12");
}

TEST(AttributeSinks, AnOperatorRemovedFromThePatchIsLeftAloneByItsSinks)
{
    SinkRig rig;
    auto channel = rig.sink("channel");
    auto state = tickState();
    // A first write that succeeds shows that the sink was connected, so the refused one below is
    // due to the deletion. Unlike in the test with the reset provider, the provider itself still
    // exists here.
    numeric(*channel).setValue(6.0, state);

    rig.patch.patch.deleteOperator(12);
    numeric(*channel).setValue(12.0, state);

    EXPECT_EQ(rig.channel.getValue(), 6);
}
