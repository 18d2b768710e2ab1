/*
 * Runs single operators, chosen by type number, and compares what comes out with an expected text.
 * The run helper builds a fresh rig for each case, feeds one value and reads the outcome, where a
 * value that got through follows "0:" and a report follows an exclamation mark. Tables cover the
 * casts, type checks and debugging operators; the other tests work a rig by hand where a sequence
 * of edits or a property of the operator matters.
 */
#include "FlowRig.h"

#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"

#include "values/attributes/AttrString.h"

#include <gtest/gtest.h>

namespace
{

struct CheckCase
{
    int type;
    std::string check; ///< the type check's "check" text, or empty
    std::string input;
    std::string expected;
};

void run(const std::vector<CheckCase>& cases, bool debugging = false)
{
    for (auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.check + "' " + c.input);
        optest::FlowRig rig;
        rig.debugger.setEnabled(debugging);
        auto& op = rig.make(c.type);
        if (!c.check.empty())
            dynamic_cast<AttrString*>(op.findPersistable("check"))->setValue(c.check);
        // Reading the outcome also empties it, so whatever building the operator or setting the
        // check produced stays out of the comparison.
        rig.outcome();
        rig.feed(op, 0, c.input);
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

} // namespace

TEST(CastOperators, ScalarCastsFollowTheValueConversions)
{
    // The cast to integer cuts off the fraction, so -2.7 gives -2. Text is not parsed: 'abc' gives
    // 1 and '' gives 0.
    run({
        {204, "", "-2.7", "0:-2"},
        {204, "", "'abc'", "0:1"},
        {204, "", "''", "0:0"},
        {204, "", "on 60 1", "0:1"},
        {204, "", "12", "0:12"},
        {204, "", "{}", "0:0"},
        {199, "", "true", "0:1.0"},
        {199, "", "undefined", "0:0.0"},
        {199, "", "[0]", "0:1.0"},
        {92, "", "0.0", "0:false"},
        {92, "", "{1: 2}", "0:true"},
        {92, "", "!", "0:true"},
        {93, "", "(1, 'a')", "0:'(1, a)'"},
        {93, "", "{1: true}", "0:'{1: true}'"},
        {93, "", "[1.5, [2]]", "0:'[1.5, [2]]'"},
        {93, "", "on 60 1", "0:''"},
        {93, "", "undefined", "0:'undefined'"},
        {250, "", "undefined", "0:true"},
        {250, "", "0", "0:false"},
        {251, "", "undefined", "0:false"},
        {251, "", "[]", "0:true"},
        {231, "", "cc 7 1 1", "0:'controller'"},
        {231, "", "2.5", "0:'float'"},
        {231, "", "(1, 2)", "0:'tuple'"},
        {231, "", "off 1 1", "0:'noteoff'"},
    });
}

TEST(TypeCheck, ValuesPassOnlyWhenTheyMatchTheCheck)
{
    // A check does not convert: 1.5 satisfies integer and passes unchanged. A blank check, even
    // one of spaces only, lets everything through.
    run({
        {263, "string", "1.5", " ! unexpected type: expected string"},
        {263, "string", "'abc'", "0:'abc'"},
        {263, "integer", "1.5", "0:1.5"},
        {263, "integer", "3", "0:3"},
        {263, "int", "1.5", "0:1.5"},
        {263, "integer or string", "[]", " ! unexpected type: expected integer or string"},
        {263, "   ", "[1]", "0:[1]"},
        {263, "", "undefined", "0:undefined"},
        {15, "string", "1", " ! unexpected type: expected string"},
        {91, "", "on 1 1", "0:noteon 1 100 1"},
    });
}

TEST(TypeCheck, AnUnparsableCheckIsReportedOnceAndLetsEverythingPass)
{
    optest::FlowRig rig;
    auto& op = rig.make(263);
    auto& check = dynamic_cast<AttrString&>(*op.findPersistable("check"));
    check.setValue("string");
    rig.outcome();

    check.setValue("string or (");
    const auto reported = rig.outcome();
    EXPECT_NE(reported.find(" ! "), std::string::npos);
    EXPECT_TRUE(op.hasError());
    EXPECT_EQ(op.getErrorLevel(), 1);
    // The earlier string check would have refused 1, so its passing shows that no type is enforced
    // now. The outcome holds no second report.
    rig.feed(op, 0, "1");
    EXPECT_EQ(rig.outcome(), "0:1");

    // Several edits between two values: only the last counts, and mending it clears the mark.
    check.setValue("integer");
    check.setValue("array");
    EXPECT_FALSE(op.hasError());
    // Under integer the 1 would pass, so its refusal shows that array is in force. The outcome
    // puts values before reports whatever their order in time: 1 was refused before [1] passed.
    rig.feed(op, 0, "1");
    rig.feed(op, 0, "[1]");
    EXPECT_EQ(rig.outcome(), "0:[1] ! unexpected type: expected array[]");
}

TEST(TypeCheck, OnlyTheDataInletCarriesAnArgument)
{
    optest::FlowRig rig;
    EXPECT_TRUE(rig.makeBare(15).getArguments().hasArgument(0));
    EXPECT_EQ(rig.makeBare(15).getInlets()->size(), 0);
    EXPECT_FALSE(rig.makeBare(91).getArguments().hasArgument(0));
    EXPECT_EQ(rig.makeBare(263).getInlets()->size(), 1);
}

TEST(DebugOperators, DebugAndAssertActOnlyWhileTheDebuggerRuns)
{
    run({
        {214, "", "1", ""},
        {215, "", "on 60 1", ""},
        {183, "", "false", "0:false"},
        {183, "", "0", "0:0"},
        {242, "", "1", ""},
        {243, "", "1", ""},
    });
    // With the debugger on, 214 and 215 pass their values on, and 183 stops false and the empty
    // array but lets 'x' through. 242 stays silent either way.
    run(
        {
            {214, "", "1", "0:1"},
            {215, "", "on 60 1", "0:noteon 60 100 1"},
            {183, "", "false", " ! assert failed: false"},
            {183, "", "[]", " ! assert failed: []"},
            {183, "", "'x'", "0:'x'"},
            {242, "", "1", ""},
        },
        true);
}

TEST(DebugOperators, AFailedAssertionStopsTheValueWithoutMarkingTheOperator)
{
    optest::FlowRig rig;
    rig.debugger.setEnabled(true);
    auto& assertion = rig.make(183);
    // The false result tells the feeder that the value was stopped. Unlike a check that cannot be
    // parsed, a failed assertion leaves no error mark.
    EXPECT_FALSE(rig.feed(assertion, 0, "0"));
    EXPECT_FALSE(assertion.hasError());
}
