/*
 * Checks the for loop (237), the for-each loop (238) and the break (292) by the values they send
 * and the errors they report. A loop sends its values one after another inside the call that
 * triggered it, so a body, a break or a refusal acts on the loop while it is still running. Most
 * cases record the sends in the rig's recorder and compare its text; nested loops use Body
 * operators that write to a shared log. The call state lives as long as its rig, and several tests
 * check that its flags are back at 0 afterwards.
 */
#include "FlowRig.h"

#include "patch/pins/Arguments.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ValueFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

/** A loop body: records each value and, at the value `breakAt`, calls its outlet (wired to a "break"). */
class Body final : public Operator
{
public:
    Body(testsupport::OperatorEngine& engine, int id, std::string name)
        : Operator(id, id, 96, nullptr, engine.common), name(std::move(name))
    {
        getInlets()->addPin(0, {}, Pins::data, true);
        outlet = createOutlet(0);
        trigger = createOutlet(1);
    }

    // Logs the value, passes it on at outlet 0 and only then triggers the break at outlet 1. An
    // inner loop wired to outlet 0 therefore runs to its end before this body breaks the outer
    // one. A false from either outlet goes back to the loop.
    bool doReceive(int, const vm::Object* value, dataflow::CallState& state) override
    {
        (*log) += (log->empty() ? "" : " ") + name + optest::FlowRig::shown(value);
        if (!outlet->send(value, state))
            return false;
        if (breakAt >= 0 && vm::toInt(value) == breakAt)
            return trigger->send(value, state);
        return true;
    }

    std::string name;
    // Has to be set before the first value arrives, since doReceive writes through it unchecked.
    std::string* log = nullptr;
    // A negative number means that the body never breaks.
    std::int64_t breakAt = -1;
    Outlet* outlet = nullptr;
    Outlet* trigger = nullptr;
};

struct ForCase
{
    const char* begin;
    const char* end;
    const char* increment;
    std::string expected;
};

} // namespace

TEST(LoopOperators, ForCountsFromBeginTowardsEndWithoutSendingEnd)
{
    // Steps of 0 or NaN, and steps that lead away from the end, send nothing. One float among the
    // three makes every value a float: 0 to 1.5 by 1 sends 0.0 and 1.0, as 2.0 would pass the end.
    // In the last case adding 5 would overflow 64 bits, so the loop has to stop after its single
    // value.
    const ForCase cases[] = {
        {"0", "3", "1", "0:0 | 0:1 | 0:2"},
        {"3", "0", "-1", "0:3 | 0:2 | 0:1"},
        {"0", "3", "0", ""},
        {"5", "0", "1", ""},
        {"0", "1", "0.25", "0:0.0 | 0:0.25 | 0:0.5 | 0:0.75"},
        {"0", "3", "1.0", "0:0.0 | 0:1.0 | 0:2.0"},
        {"0", "1.5", "1", "0:0.0 | 0:1.0"},
        {"0", "3", "nan", ""},
        {"9223372036854775806", "9223372036854775807", "5", "0:9223372036854775806"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.begin) + " " + c.end + " " + c.increment);
        optest::FlowRig rig;
        auto& loop = rig.make(237);
        rig.feed(loop, 0, c.begin);
        rig.feed(loop, 1, c.end);
        // NaN is made as a float value and handed over directly instead of being fed as text.
        if (std::string(c.increment) == "nan")
            loop.receive(2, rig.engine.factory.makeFloat(std::nan("")), rig.state);
        else
            rig.feed(loop, 2, c.increment);
        EXPECT_TRUE(rig.feed(loop, 3, "!"));
        EXPECT_EQ(rig.outcome(), c.expected);
        EXPECT_EQ(rig.state.flags[0], 0);
        EXPECT_EQ(rig.state.flags[1], 0);
    }
}

TEST(LoopOperators, ForUsesItsDefaultsAndNeedsEveryArgument)
{
    optest::FlowRig rig;
    auto& loop = rig.make(237);
    // With only the trigger fed, the default arguments send the single value 0.
    rig.feed(loop, 3, "!");
    EXPECT_EQ(rig.outcome(), "0:0");

    // Takes the increment away; the loop then refuses to start and sends no value.
    loop.getArguments().setValue(2, nullptr);
    EXPECT_FALSE(rig.feed(loop, 3, "!"));
    EXPECT_EQ(rig.outcome(), " ! missing argument");
}

TEST(LoopOperators, ABreakEndsTheInnermostLoopOnly)
{
    optest::FlowRig rig;
    std::string log;
    auto& outer = rig.makeBare(237);
    auto& inner = rig.makeBare(237);
    auto& brk = rig.makeBare(292);
    Body outerBody(rig.engine, 500, "o"), innerBody(rig.engine, 501, "i");
    outerBody.log = innerBody.log = &log;
    // The inner loop would count to 4 but breaks at 1, while the outer one goes on to its second
    // value: o0 i0 i1 o1 i0 i1.
    innerBody.breakAt = 1;

    // The bodies are not the rig's: wired by hand.
    Connection toInner(patch::CableId(500, 0, inner.getId(), 3, 0), &outerBody, &inner);
    Connection toBreak(patch::CableId(501, 1, brk.getId(), 0, 0), &innerBody, &brk);
    Connection outerToBody(patch::CableId(outer.getId(), 0, 500, 0, 0), &outer, &outerBody);
    Connection innerToBody(patch::CableId(inner.getId(), 0, 501, 0, 0), &inner, &innerBody);
    outerBody.installConnections({{0, {&toInner}}});
    innerBody.installConnections({{1, {&toBreak}}});
    outer.installConnections({{0, {&outerToBody}}});
    inner.installConnections({{0, {&innerToBody}}});

    rig.feed(outer, 1, "2");
    rig.feed(inner, 1, "5");
    EXPECT_TRUE(rig.feed(outer, 3, "!"));
    EXPECT_EQ(log, "o0 i0 i1 o1 i0 i1");
    EXPECT_EQ(rig.outcome(), "");

    // A break in the outer body after the inner loop ended ends the outer loop.
    log.clear();
    // Now value 0 logs o0, the inner loop adds i0 i1 and breaks itself, and then the outer body
    // breaks too, so o1 never comes.
    outerBody.breakAt = 0;
    Connection outerBreak(patch::CableId(500, 1, brk.getId(), 0, 0), &outerBody, &brk);
    outerBody.installConnections({{0, {&toInner}}, {1, {&outerBreak}}});
    EXPECT_TRUE(rig.feed(outer, 3, "!"));
    EXPECT_EQ(log, "o0 i0 i1");
    EXPECT_EQ(rig.state.flags[0], 0);

    // Done while the connections, which are locals of this test, still exist; the rig's two loops
    // outlive them.
    for (auto* op : {(Operator*)&outerBody, (Operator*)&innerBody, &outer, &inner})
        op->cleanRunState();
}

TEST(LoopOperators, BreakOutsideALoopAndReentryAreRefused)
{
    optest::FlowRig rig;
    auto& brk = rig.make(292);
    EXPECT_FALSE(rig.feed(brk, 0, "!"));
    EXPECT_EQ(rig.outcome(), " ! no for loop to break");

    auto& loop = rig.makeBare(237);
    // The loop's first send goes to its own trigger before it reaches the recorder. The second
    // entry is refused, that ends the outer run as well, and the recorder gets no value.
    rig.wire(loop, 0, loop, 3);
    rig.wire(loop, 0, rig.recorder, 0);
    rig.install();
    rig.feed(loop, 1, "3");
    EXPECT_FALSE(rig.feed(loop, 3, "!"));
    EXPECT_EQ(rig.outcome(), " ! module is not reenterant");
    EXPECT_EQ(rig.state.flags[0], 0);
}

TEST(LoopOperators, ForEachSendsElementsAndMapEntries)
{
    const std::pair<const char*, std::string> cases[] = {
        {"[1, 2, 3]", "0:1 | 0:2 | 0:3"},
        {"[]", ""},
        {"{1: 'a', 2: 'b'}", "0:(1, 'a') | 0:(2, 'b')"},
        {"{}", ""},
        {"5", " ! unexpected type at 'data': expected array or map"},
    };
    // Each case has a fresh rig. Map entries arrive as pairs of key and value, and empty
    // containers send nothing without an error.
    for (auto& [input, expected] : cases)
    {
        SCOPED_TRACE(input);
        optest::FlowRig rig;
        auto& loop = rig.make(238);
        rig.feed(loop, 0, input);
        EXPECT_EQ(rig.outcome(), expected);
    }
}

TEST(LoopOperators, ARunawayLoopWithNothingConnectedEndsWithCallCountExceeded)
{
    optest::FlowRig rig;
    auto& loop = rig.makeBare(237);
    rig.install();
    // A loop this long ends only because its rounds count as calls, even with nothing connected to
    // its outlet.
    rig.feed(loop, 1, "1000000000000");
    EXPECT_FALSE(rig.feed(loop, 3, "!"));
    EXPECT_EQ(rig.outcome(), " ! call count exceeded");
    EXPECT_EQ(rig.state.flags[0], 0);

    auto& each = rig.makeBare(238);
    rig.install();
    // The same call state is used again with its count spent, so even one element is too many.
    EXPECT_FALSE(rig.feed(each, 0, "[1]"));
    EXPECT_EQ(rig.outcome(), " ! call count exceeded");
}

TEST(LoopOperators, ALoopThatRefusesItsSendEndsWithFalse)
{
    optest::FlowRig rig;
    auto& loop = rig.make(237);
    rig.feed(loop, 1, "10");
    // The recorder notes the first value and refuses it; the loop stops there, although nine more
    // were due.
    rig.recorder.refusing = {0};
    EXPECT_FALSE(rig.feed(loop, 3, "!"));
    EXPECT_EQ(rig.outcome(), "0:0");
}
