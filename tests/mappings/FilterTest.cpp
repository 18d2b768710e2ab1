/*
 * Checks which filter makeFilter builds for a source and a sink, and what that filter does with
 * incoming values. KindSource supplies nothing but the source kind, while RecordingSink advertises
 * a chosen set of responses and logs the calls that reach it. A typical test builds a filter from
 * the two, with optional XML settings, feeds it through handleNumeric, handleBoolean or
 * handleTrigger, and then looks at the sink's log or value. Others save the filter back to XML or
 * look up a setting to see which settings it has and what they hold.
 */
#include "MappingsWorld.h"

#include "mappings/Filter.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/base/TriggerResponse.h"
#include "values/attributes/AttrEnum.h"

#include <gtest/gtest.h>

using namespace mappingstest;

namespace
{

/** A source of the given kind that matches nothing. */
class KindSource : public controller::Source
{
public:
    explicit KindSource(controller::SourceKind k) : Source({}), kind(k) {}
    juce::String getDescription(bool) const override { return {}; }
    controller::SourceKind getKind() const override { return kind; }

private:
    controller::SourceKind kind;
};

/** Offers the responses it is told to and records every call as text. */
class RecordingSink : public controller::Sink,
                      public controller::NumericResponse,
                      public controller::BooleanResponse,
                      public controller::TriggerResponse,
                      public controller::ActionResponse,
                      public controller::Actions
{
public:
    // The class implements the response interfaces whatever is offered, so a cast to any of them
    // succeeds; only supportsResponse reflects this list. Passing false for readable makes both
    // hasValue and hasState false, which gives a sink that can be written but not read back.
    RecordingSink(std::initializer_list<controller::ResponseType> offered, bool readable = true)
        : Sink({}), responses(offered), readable(readable)
    {
    }

    juce::String getName() const override { return "sink"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        // The position in the list plays no part in this lookup, so any precedence between
        // responses comes from the filter factory and not from the sink.
        return std::find(responses.begin(), responses.end(), type) != responses.end();
    }

    bool hasValue() const override { return readable; }
    double getValue() const override { return value; }
    const controller::Range& getRange() const override { return range; }
    const LexicalConverter<double>* getConverter() const override { return nullptr; }
    void setValue(double v, dataflow::CallState&) override
    {
        // Stored without clamping or snapping, so the value a test sees is exactly what the filter
        // computed.
        value = v;
        calls.add("value " + juce::String(v));
    }
    double fromNormalised(double proportion) const override
    {
        auto r = range.getRange();
        // With the default range, 0.5 gives 63.5, which the interval of 1 snaps to 64.
        return proportionToSnappedValue(proportion, r.minimum, r.maximum, r.interval);
    }

    bool hasState() const override { return readable; }
    bool getState() const override { return state; }
    void setState(bool on, dataflow::CallState&) override
    {
        state = on;
        calls.add(on ? "on" : "off");
    }

    void trigger(dataflow::CallState&) override { calls.add("trigger"); }

    // The sink serves as its own action list, which is why it has both getName() and getName(int).
    const controller::Actions& getActions() const override { return *this; }
    void performAction(int index, dataflow::CallState&) override
    {
        calls.add("action " + juce::String(index));
    }
    int getNumActions() const override { return 3; }
    juce::String getName(int index) const override { return juce::String(index); }
    // Role 0 gives action 1 and other roles give action 2, so the log shows which role a filter
    // asked for. Action 0 is valid but never a default, so seeing it would mean the defaults were
    // not used.
    int getDefault(int role) const override { return role == 0 ? 1 : 2; }

    // Public so that a test can change the range before it builds a filter on this sink.
    controller::Range range{0.0, 127.0, 1.0};
    double value = 0.0;
    bool state = false;
    juce::StringArray calls;

private:
    std::vector<controller::ResponseType> responses;
    bool readable;
};

dataflow::CallState callState()
{
    return dataflow::CallState(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                               false, 0, 0);
}

using RT = controller::ResponseType;
using SK = controller::SourceKind;

} // namespace

TEST(Filter, TheKindFollowsTheSourceKindAndTheFirstResponseTheSinkOffers)
{
    struct Case
    {
        SK source;
        // The list only refers to an array that lives as long as the table it is initialised in.
        // RecordingSink copies the elements into a vector, so the sink does not depend on that
        // lifetime.
        std::initializer_list<RT> offered;
        std::vector<juce::String> settings;
    };
    // The preferred response depends on the source kind: from the same numeric and boolean offer,
    // a numeric source gets the numeric filter and a boolean source the boolean one. The setting
    // names identify the filter, and as the vectors are compared in order, they must be listed in
    // the order saveState writes them.
    const Case cases[] = {
        {SK::numeric, {RT::numeric, RT::boolean}, {"maximum", "minimum", "mode"}},
        {SK::numeric, {RT::action}, {"falseAction", "mode", "trueAction"}},
        {SK::numeric, {RT::boolean}, {"action"}},
        {SK::numeric, {RT::trigger}, {}},
        {SK::boolean, {RT::numeric, RT::boolean}, {"falseAction", "trueAction"}},
        {SK::boolean,
         {RT::numeric},
         {"offAction", "offToggleA", "offToggleB", "offValue", "onAction", "onToggleA", "onToggleB",
          "onValue"}},
        {SK::boolean, {RT::trigger}, {"sendOn"}},
        {SK::trigger, {RT::numeric, RT::boolean}, {"action"}},
        {SK::trigger, {RT::numeric}, {"mode", "toggleA", "toggleB", "value"}},
        {SK::trigger, {RT::trigger}, {}},
    };

    for (auto& c : cases)
    {
        KindSource source(c.source);
        RecordingSink sink(c.offered);
        // Null settings leave the filter with its defaults; the saved element then lists its
        // settings even though none were loaded.
        auto filter = controller::makeFilter(source, sink, nullptr);
        ASSERT_NE(filter, nullptr);

        juce::XmlElement saved("Filter");
        filter->saveState(saved);
        std::vector<juce::String> names;
        for (auto* child : saved.getChildIterator())
            names.push_back(child->getTagName());
        EXPECT_EQ(names, c.settings) << static_cast<int>(c.source);
    }
}

TEST(Filter, NoFilterFitsASinkWithoutResponses)
{
    KindSource source(SK::numeric);
    RecordingSink sink({});
    EXPECT_EQ(controller::makeFilter(source, sink, nullptr), nullptr);
}

TEST(Filter, EveryFilterHasAnIdOfItsOwn)
{
    KindSource source(SK::numeric);
    RecordingSink sink({RT::numeric});
    // Both filters are alive at once and built from identical input, so their ids cannot differ
    // because of the source, sink or settings.
    auto first = controller::makeFilter(source, sink, nullptr);
    auto second = controller::makeFilter(source, sink, nullptr);
    EXPECT_NE(first->getId(), second->getId());
}

TEST(Filter, ANumericFilterPassesInvertsOrSqueezesIntoItsCustomRange)
{
    struct Case
    {
        const char* settings;
        double input;
        double expected;
    };
    // Mode 1 inverts, so 1.0 lands on 0. Mode 2 maps onto minimum to maximum, which may run
    // backwards: with 100 and 20, input 0.0 gives 100 and 1.0 gives 20. A minimum of -50 is held
    // to the sink's own lower end, 0. Results snap to the interval, so 0.3 * 127 = 38.1 becomes
    // 38.
    const Case cases[] = {
        {"<Filter/>", 0.5, 64.0},
        {"<Filter><mode>1</mode></Filter>", 1.0, 0.0},
        {"<Filter><mode>2</mode><minimum>100</minimum><maximum>20</maximum></Filter>", 0.0, 100.0},
        {"<Filter><mode>2</mode><minimum>100</minimum><maximum>20</maximum></Filter>", 1.0, 20.0},
        {"<Filter><mode>2</mode><minimum>-50</minimum><maximum>127</maximum></Filter>", 0.0, 0.0},
        {"<Filter><mode>2</mode><minimum>0</minimum><maximum>127</maximum></Filter>", 0.3, 38.0},
    };

    for (auto& c : cases)
    {
        KindSource source(SK::numeric);
        RecordingSink sink({RT::numeric});
        // The parsed XML is destroyed at the end of this statement, so makeFilter must take what
        // it needs from the element before it returns.
        auto filter = controller::makeFilter(source, sink, juce::parseXML(c.settings).get());
        auto state = callState();
        filter->handleNumeric(c.input, state);
        EXPECT_EQ(sink.value, c.expected) << c.settings << " " << c.input;
    }
}

TEST(Filter, LoadingOnlyTheModeKeepsTheRangeDefaultsOfTheSink)
{
    KindSource source(SK::numeric);
    RecordingSink sink({RT::numeric});
    // Changed before the filter is built, so the default maximum it takes from the sink is 50 and
    // not 127.
    sink.range.setMaximum(50.0, false);
    auto filter =
        controller::makeFilter(source, sink, juce::parseXML("<Filter><mode>2</mode></Filter>").get());

    juce::XmlElement saved("Filter");
    filter->saveState(saved);
    EXPECT_EQ(saved.getChildByName("maximum")->getAllSubText(), "50");
    EXPECT_EQ(saved.getChildByName("minimum")->getAllSubText(), "0");
    EXPECT_EQ(saved.getChildByName("mode")->getAllSubText(), "2");
}

TEST(Filter, HalfwayCountsAsTrue)
{
    auto state = callState();
    KindSource source(SK::numeric);

    RecordingSink boolean({RT::boolean});
    controller::makeFilter(source, boolean, nullptr)->handleNumeric(0.5, state);
    // Action 1 inverts the result, so the same 0.5 that switched the sink on now switches it off.
    // Both filters write to one sink, hence the single log with two entries.
    controller::makeFilter(source, boolean, juce::parseXML("<Filter><action>1</action></Filter>").get())
        ->handleNumeric(0.5, state);
    EXPECT_EQ(boolean.calls, juce::StringArray({"on", "off"}));

    RecordingSink actions({RT::action});
    auto byValue =
        controller::makeFilter(source, actions, juce::parseXML("<Filter><mode>1</mode></Filter>").get());
    // 0.5 picks the sink's default for role 0, action 1, and 0.49 falls just below the threshold
    // and picks action 2.
    byValue->handleNumeric(0.5, state);
    byValue->handleNumeric(0.49, state);
    EXPECT_EQ(actions.calls, juce::StringArray({"action 1", "action 2"}));
}

TEST(Filter, ANumericTriggerFiresOnEveryValue)
{
    auto state = callState();
    KindSource source(SK::numeric);
    RecordingSink sink({RT::trigger});
    auto filter = controller::makeFilter(source, sink, nullptr);
    // Even 0.0 fires, so there is no threshold here as there is for boolean and action sinks.
    filter->handleNumeric(0.0, state);
    filter->handleNumeric(1.0, state);
    EXPECT_EQ(sink.calls, juce::StringArray({"trigger", "trigger"}));
}

TEST(Filter, ABooleanFilterTogglesWhenItCanAndSetsOtherwise)
{
    auto state = callState();
    KindSource source(SK::boolean);

    RecordingSink toggling({RT::boolean});
    auto toggle = controller::makeFilter(source, toggling, nullptr);
    // The toggle reads the sink's state and acts on true only: the first press turns it on, the
    // release is ignored and the second press turns it off. That is why three calls leave two
    // entries.
    toggle->handleBoolean(true, state);
    toggle->handleBoolean(false, state);
    toggle->handleBoolean(true, state);
    EXPECT_EQ(toggling.calls, juce::StringArray({"on", "off"}));

    RecordingSink writeOnly({RT::boolean}, false);
    // Without a readable state there is nothing to toggle from, so the default becomes setting the
    // sink to the incoming value, and the release is passed on as well.
    auto set = controller::makeFilter(source, writeOnly, nullptr);
    set->handleBoolean(true, state);
    set->handleBoolean(false, state);
    EXPECT_EQ(writeOnly.calls, juce::StringArray({"on", "off"}));
}

TEST(Filter, ABooleanNumericFilterSetsTheRangeEndsAndTogglesToTheFartherValue)
{
    auto state = callState();
    KindSource source(SK::boolean);
    RecordingSink sink({RT::numeric});
    auto filter = controller::makeFilter(source, sink, nullptr);
    filter->handleBoolean(true, state);
    filter->handleBoolean(false, state);
    // By default true sends the lower end of the range and false the upper end.
    EXPECT_EQ(sink.calls, juce::StringArray({"value 0", "value 127"}));

    struct Case
    {
        double current, expected;
    };
    // The toggle goes to whichever of 10 and 20 lies farther from the current value. From 100 the
    // distances are 90 and 80, so it picks 10; at 15 they are equal and the second value, 20,
    // wins.
    const Case cases[] = {{10.0, 20.0}, {20.0, 10.0}, {15.0, 20.0}, {100.0, 10.0}};
    auto toggling = juce::parseXML("<Filter><onAction>2</onAction><onToggleA>10</onToggleA>"
                                   "<onToggleB>20</onToggleB></Filter>");
    auto toggle = controller::makeFilter(source, sink, toggling.get());
    for (auto& c : cases)
    {
        // Assigned directly so that the starting point is set without a log entry; the filter has
        // to read it afresh on each press.
        sink.value = c.current;
        toggle->handleBoolean(true, state);
        EXPECT_EQ(sink.value, c.expected) << c.current;
    }
}

TEST(Filter, AStoredToggleChoiceIsClampedForASinkThatCannotToggle)
{
    KindSource source(SK::trigger);
    RecordingSink sink({RT::boolean}, false);
    auto filter =
        controller::makeFilter(source, sink, juce::parseXML("<Filter><action>2</action></Filter>").get());
    auto* action = dynamic_cast<AttrEnum*>(filter->findSetting("action"));
    ASSERT_NE(action, nullptr);
    // A sink that cannot be read loses the toggle choice, leaving indices 0 and 1, so the stored 2
    // is pulled down to 1.
    EXPECT_EQ(action->getNumChoices(), 2);
    EXPECT_EQ(action->getValue(), 1);
}

TEST(Filter, TriggerFiltersSetToggleOrFire)
{
    auto state = callState();
    KindSource source(SK::trigger);

    RecordingSink boolean({RT::boolean});
    auto toggle = controller::makeFilter(source, boolean, nullptr);
    toggle->handleTrigger(state);
    toggle->handleTrigger(state);
    EXPECT_EQ(boolean.calls, juce::StringArray({"on", "off"}));

    // With both responses on offer the action wins over the plain trigger, and the filter performs
    // the default for role 0, which is action 1.
    RecordingSink actions({RT::action, RT::trigger});
    controller::makeFilter(source, actions, nullptr)->handleTrigger(state);
    EXPECT_EQ(actions.calls, juce::StringArray({"action 1"}));

    RecordingSink trigger({RT::trigger});
    controller::makeFilter(source, trigger, nullptr)->handleTrigger(state);
    EXPECT_EQ(trigger.calls, juce::StringArray({"trigger"}));
}
