/*
 * Tests the operators that link a patch to mappings and to host parameters: destination modules,
 * whose sinks send out of an outlet what a mapping sets; source modules, which turn fed values
 * into internal events; and the module that reads a host parameter. MappingRig builds them, by
 * type number, from a factory whose services point at its own source list, event log and parameter
 * changes. A test drives an operator through its sink, its inlet or a tick, then compares
 * rig.outcome() or the log with literal text.
 */
#include "FlowRig.h"

#include "core/parameters/HostParameterChanges.h"
#include "foundation/queues/InnerEventQueue.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/InternalMappingSources.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/SinkProvider.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/modules/InternalMappingSourceProvider.h"
#include "mappings/modules/InternalSourceEvents.h"
#include "operators/BuiltInOperators.h"
#include "support/BroadcastCounter.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"

#include <gtest/gtest.h>

namespace
{

/** Takes the internal source events as "value 7 1.0", "boolean 7 false", "trigger 7". */
class EventLog final : public controller::InternalSourceEvents
{
public:
    // Shows the number through makeFloat() and FlowRig::shown(), so a whole number reads "1.0" and
    // not "1.000000". The factory pointer is null until MappingRig's constructor sets it, which
    // must happen before the first value arrives.
    void handleInternalValue(int id, double value) noexcept override
    {
        events.push_back("value " + std::to_string(id) + " " + optest::FlowRig::shown(factory->makeFloat(value)));
    }
    void handleInternalBoolean(int id, bool value) noexcept override
    {
        events.push_back("boolean " + std::to_string(id) + (value ? " true" : " false"));
    }
    void handleInternalTrigger(int id) noexcept override { events.push_back("trigger " + std::to_string(id)); }

    vm::ObjectFactory* factory = nullptr;
    std::vector<std::string> events;
};

/** A rig whose factory also has the mapping services. */
struct MappingRig : optest::FlowRig
{
    // Takes the engine's services, points the mapping and parameter entries at this rig's members
    // and only then builds the factory, which is handed the finished set. The built-in operators
    // must be registered before a test asks for one by number.
    MappingRig()
    {
        log.factory = &engine.factory;
        auto services = engine.services(random);
        services.editor.debugger = &debugger;
        services.mappings.internalMappingSources = &sources;
        services.mappings.internalSourceEvents = &log;
        services.realTime.hostParameterChanges = &changes;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*factory);
    }

    controller::InternalMappingSources sources;
    EventLog log;
    HostParameterChanges changes;
};

// Makes the tag that createSink() is given: OwnerId is "module-" and the operator's id, e.g.
// "module-70" for id 70, the same text as the provider's getOwnerId().
controller::Tag moduleTag(const Operator& op)
{
    controller::Tag tag;
    tag.setString("OwnerId", "module-" + juce::String(op.getId()));
    return tag;
}

} // namespace

TEST(DestinationModules, ANumericDestinationSendsTheValueSnappedIntoItsRange)
{
    MappingRig rig;
    auto& op = rig.make(286);
    auto* provider = op.getSinkProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->getOwnerId(), "module-" + juce::String(op.getId()));

    auto sink = provider->createSink(moduleTag(op));
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->getName(), "target");
    EXPECT_TRUE(sink->supportsResponse(controller::ResponseType::numeric));
    EXPECT_FALSE(sink->supportsResponse(controller::ResponseType::boolean));
    auto& numeric = dynamic_cast<controller::NumericResponse&>(*sink);
    EXPECT_FALSE(numeric.hasValue());
    EXPECT_NE(numeric.getConverter(), nullptr);

    // No range or interval has been set yet: 42.6 goes out rounded to a whole number, within a
    // default range that ends at 100.
    numeric.setValue(42.6, rig.state);
    EXPECT_EQ(rig.outcome(), "0:43.0");

    auto& range = dynamic_cast<controller::Range&>(*op.findPersistable("range"));
    range.setMaximum(10.0, false);
    range.setInterval(2.0, false);
    // With a range of 0 to 10 in steps of 2, 5.0 is 2.5 steps and rounds up to 3, so 6.0 goes out.
    // 20.0 is cut to the maximum and -1.0 to the minimum.
    const std::pair<double, std::string> cases[] = {{5.0, "0:6.0"}, {20.0, "0:10.0"}, {-1.0, "0:0.0"}};
    for (auto& [value, expected] : cases)
    {
        numeric.setValue(value, rig.state);
        EXPECT_EQ(rig.outcome(), expected) << value;
    }
    // Half of 0 to 10 is 5.0, which snaps to 6.0 as a set value does.
    EXPECT_DOUBLE_EQ(numeric.fromNormalised(0.5), 6.0);
    EXPECT_DOUBLE_EQ(numeric.getRange().getRange().maximum, 10.0);
    op.release();
}

TEST(DestinationModules, BooleanAndTriggerDestinationsSendWithinTheDispatch)
{
    MappingRig rig;
    auto& boolean = rig.make(51);
    auto sink = boolean.getSinkProvider()->createSink(moduleTag(boolean));
    ASSERT_TRUE(sink->supportsResponse(controller::ResponseType::boolean));
    auto& response = dynamic_cast<controller::BooleanResponse&>(*sink);
    EXPECT_FALSE(response.hasState());
    response.setState(true, rig.state);
    response.setState(false, rig.state);
    // Both states arrive, in the order they were set, with no tick run between: setState() sends
    // at once, in the dispatch whose state it is passed.
    EXPECT_EQ(rig.outcome(), "0:true | 0:false");

    auto& trigger = rig.make(287);
    auto triggerSink = trigger.getSinkProvider()->createSink(moduleTag(trigger));
    ASSERT_TRUE(triggerSink->supportsResponse(controller::ResponseType::trigger));
    dynamic_cast<controller::TriggerResponse&>(*triggerSink).trigger(rig.state);
    EXPECT_EQ(rig.outcome(), "0:signal");
    boolean.release();
    trigger.release();
}

TEST(DestinationModules, ASinkOutlivingItsModuleDoesNothing)
{
    MappingRig rig;
    std::unique_ptr<controller::Sink> sink;
    {
        // Made straight from the factory, so that this scope owns the operator and destroys it at
        // the closing brace, while the sink stays in the outer variable.
        auto op = rig.factory->createOperator(70, 70, 286, nullptr);
        sink = op->getSinkProvider()->createSink(moduleTag(*op));
        op->release();
        op->cleanRunState();
    }
    auto& numeric = dynamic_cast<controller::NumericResponse&>(*sink);
    // With its module gone the sink must swallow the value, yet still answer questions about the
    // range, here with the default maximum of 100.
    numeric.setValue(3.0, rig.state);
    EXPECT_DOUBLE_EQ(numeric.getRange().getRange().maximum, 100.0);
    EXPECT_DOUBLE_EQ(numeric.fromNormalised(1.0), 100.0);
    EXPECT_EQ(rig.outcome(), "");
}

TEST(DestinationModules, TheProviderBroadcastsWhenTheModuleIsRenamed)
{
    MappingRig rig;
    auto& op = rig.make(51);
    auto* provider = op.getSinkProvider();
    // Counts from here on, so the one broadcast is that of the rename below.
    testsupport::BroadcastCounter counter(*provider);
    op.getNameAttribute()->setValue("Switch");
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(provider->getName(), "Switch");
    op.release();
}

TEST(InternalMapperOperators, ValuesBecomeEventsOfTheMappingsOfTheirSource)
{
    MappingRig rig;
    auto& numeric = rig.make(229);
    auto& boolean = rig.make(221);
    auto& trigger = rig.make(228);
    const auto n = std::to_string(numeric.getId());
    const auto b = std::to_string(boolean.getId());
    const auto t = std::to_string(trigger.getId());

    // Numbers are cut into 0 to 1: 1.7 gives 1.0, -3 gives 0.0 and 0.25 passes unchanged.
    for (auto* text : {"1.7", "-3", "0.25"})
        rig.feed(numeric, 0, text);
    // A string is no number: it adds no event to the log, just the error text checked at the end.
    rig.feed(numeric, 0, "'x'");
    for (auto* text : {"[]", "[1]", "0"})
        rig.feed(boolean, 0, text);
    // The content does not matter to a trigger, so a string is as good as a number here.
    rig.feed(trigger, 0, "'anything'");

    const std::vector<std::string> expected = {"value " + n + " 1.0",   "value " + n + " 0.0",
                                               "value " + n + " 0.25",  "boolean " + b + " false",
                                               "boolean " + b + " true", "boolean " + b + " false",
                                               "trigger " + t};
    EXPECT_EQ(rig.log.events, expected);
    // Nothing stands before the "!" because no outlet sent anything; the text after it is the
    // error of 'x'.
    EXPECT_EQ(rig.outcome(), " ! unexpected type at 'value': expected float");

    for (auto* op : {&numeric, &boolean, &trigger})
        op->release();
}

TEST(InternalMapperOperators, ProvidersAreListedWhileTheirModuleIsInThePatch)
{
    MappingRig rig;
    auto& op = rig.make(229);
    ASSERT_EQ(rig.sources.getNumProviders(), 1);
    auto& provider = rig.sources.getProvider(0);
    EXPECT_EQ(&provider, op.getSourceProvider());
    EXPECT_EQ(provider.getOwnerId(), "module-" + juce::String(op.getId()));
    EXPECT_EQ(provider.getModuleId(), op.getId());

    controller::Tag tag;
    tag.setString("OwnerId", provider.getOwnerId());
    auto source = provider.createSource(tag);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getKind(), controller::SourceKind::numeric);
    EXPECT_TRUE(source->matchesInternal(op.getId()));
    EXPECT_FALSE(source->matchesInternal(op.getId() + 1));
    EXPECT_FALSE(source->matchesMidiCc(1, 1));

    testsupport::BroadcastCounter counter(provider);
    op.getNameAttribute()->setValue("Fader");
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(provider.getModuleName(), "Fader");
    EXPECT_EQ(source->getDescription(true), "Fader");

    // Takes the provider off the list, while the source made from it stays with the test.
    op.release();
    EXPECT_EQ(rig.sources.getNumProviders(), 0);
    // The source a mapping still holds keeps the name it had.
    EXPECT_EQ(source->getDescription(false), "Fader");
}

TEST(ParameterModule, SendsTheLastChangeOfItsHostParameterOncePerTick)
{
    MappingRig rig;
    auto& op = rig.make(288);
    auto& parameter = dynamic_cast<CnAttrInt&>(*op.findPersistable("parameter"));
    parameter.setValue(5);

    // Nothing has changed yet, so this tick sends nothing.
    op.onTick(rig.state);
    rig.changes.set(5, 0.25f);
    rig.changes.set(5, 0.75f);
    rig.changes.set(6, 0.5f);
    // Two changes of parameter 5 wait for this tick: the later one, 0.75, is sent and 0.25 is
    // dropped. Parameter 6 is not the chosen one. After clearChanged() the next tick finds no
    // change, so three ticks give one arrival.
    op.onTick(rig.state);
    rig.changes.clearChanged();
    op.onTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:0.75");

    // The number is held to at most 255, so 300 becomes 255 and the change set there is the one
    // sent.
    parameter.setValue(300);
    EXPECT_EQ(parameter.getValue(), 255);
    rig.changes.set(255, 1.0f);
    op.onTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:1.0");
}
