/*
 * Checks when timed operators let a value out: delays, waits, repeats, thinners and swingers.
 * Table cases feed inlets and advance the rig tick by tick, with expect steps that pin the last
 * silent tick before a send. Where the exact ticks matter, a helper collects their numbers. The
 * last test reaches the swinger's attributes through mapping sinks and reads them back from the
 * operator.
 */
#include "TableRun.h"

#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/Sink.h"
#include "mappings/base/SinkProvider.h"
#include "mappings/base/Tag.h"

#include <gtest/gtest.h>

using optest::activate;
using optest::expect;
using optest::setAttr;
using optest::ticks;
using optest::transport;

namespace timingtest
{
/** The ticks (counted from 1) at which something arrived at the recorder. */
std::vector<int> ticksThatSent(optest::FlowRig& rig, Operator& op, int count)
{
    std::vector<int> sent;
    for (int n = 1; n <= count; ++n)
    {
        rig.tick(op);
        // Reading the outcome empties it, so a tick is judged by its own arrivals alone. Anything
        // left unread before the first tick would be counted as tick 1.
        if (!rig.outcome().empty())
            sent.push_back(n);
    }
    return sent;
}

// Builds the tag by which a sink provider finds an attribute to control.
controller::Tag attributeTag(const char* name)
{
    controller::Tag tag;
    tag.setString("Type", "attribute");
    tag.setString("Attribute", name);
    return tag;
}
} // namespace timingtest

TEST(TimingOperators, DelaysSendEachValueTheirDelayLater)
{
    // A delay of n comes out on tick n + 1, so 960 is silent for 960 ticks and 0 sends on the next
    // tick, never during the feed. The delay is fixed when the value arrives: 'a' keeps its 2
    // although the later 0 lets 'b' overtake it. The matched note-off likewise takes over the 100
    // of its note-on, which keeps it from leaving before the note.
    optest::runTable({
        {22, {{1, "5"}, {expect, ""}, {ticks, "1"}}, "0:5"},
        {22, {{0, "960"}, {1, "5"}, {ticks, "960"}, {expect, ""}, {ticks, "1"}}, "0:5"},
        {22,
         {{0, "2"}, {1, "'a'"}, {0, "0"}, {1, "'b'"}, {ticks, "1"}, {expect, "0:'b'"}, {ticks, "2"}},
         "0:'a'"},
        // Queued values are dropped, not sent, when a new run starts.
        {22, {{0, "3"}, {1, "5"}, {activate, ""}, {ticks, "5"}}, ""},
        {22, {{optest::argument, "delay time="}, {1, "5"}}, " ! missing argument"},
        // A note-off keeps its note-on's delay...
        {29,
         {{0, "100"}, {1, "on 60 1"}, {0, "0"}, {1, "off 60 1"}, {ticks, "100"}, {expect, ""}, {ticks, "1"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1"},
        // ... unless notes are not matched; unmatched note-offs are dropped.
        {29,
         {{setAttr, "matchNotes=0"},
          {0, "100"},
          {1, "on 60 1"},
          {0, "0"},
          {1, "off 60 1"},
          {ticks, "1"},
          {expect, "0:noteoff 60 0 1"},
          {ticks, "100"}},
         "0:noteon 60 100 1"},
        {29, {{1, "off 60 1"}, {1, "pp 60 5 1"}, {1, "cc 1 2 3"}, {ticks, "1"}}, "0:controller 1 2 3"},
    });
}

TEST(TimingOperators, WaitSendsItsLatestValueAndCancelDropsIt)
{
    // A new value replaces the waiting one and restarts the time: 'b' arrives after two ticks, and
    // with a wait of 3 it leaves on the fourth tick from there. A zero wait still holds the value
    // until the next tick, so a cancel on inlet 2 can drop it.
    optest::runTable({
        {301,
         {{0, "3"}, {1, "'a'"}, {ticks, "2"}, {1, "'b'"}, {ticks, "3"}, {expect, ""}, {ticks, "1"}},
         "0:'b'"},
        {301, {{0, "0"}, {1, "'a'"}, {ticks, "1"}, {expect, "0:'a'"}, {ticks, "3"}}, ""},
        {301, {{0, "0"}, {1, "'c'"}, {2, "!"}, {ticks, "5"}}, ""},
        {302, {{0, "1"}, {1, "on 60 1"}, {ticks, "2"}}, "0:noteon 60 100 1"},
    });
}

TEST(TimingOperators, RepeatCarriesTheFractionOfItsTime)
{
    struct Case
    {
        const char* time;
        std::vector<int> sent;
    };
    // Due times add up unrounded and are then rounded up to a tick: 2.5, 5, 7.5 and 10 give 3, 5,
    // 8 and 10. Rounding the interval itself would drift to 3, 6, 9. A time of 0 sends on every
    // tick.
    const Case cases[] = {
        {"2.5", {3, 5, 8, 10}}, {"2", {2, 4, 6, 8, 10}}, {"0", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        optest::FlowRig rig;
        auto& op = rig.make(299);
        rig.feed(op, 0, c.time);
        rig.feed(op, 1, "'x'");
        EXPECT_EQ(timingtest::ticksThatSent(rig, op, 10), c.sent);
        rig.feed(op, 2, "!");
        EXPECT_TRUE(timingtest::ticksThatSent(rig, op, 5).empty());
    }

    // Without a time the repeat stops after its next send.
    optest::FlowRig rig;
    auto& op = rig.make(300);
    rig.feed(op, 0, "1");
    rig.feed(op, 1, "on 60 1");
    optest::runStep(rig, op, optest::argument, "time=");
    EXPECT_EQ(timingtest::ticksThatSent(rig, op, 5), (std::vector<int>{1}));
}

TEST(TimingOperators, ThinnersDropRepeatsAndOncePassesOnlyTheFirstValueOfARun)
{
    // Only the value sent last is compared, so 1 passes again after 2, and the list [1] differs
    // from the number 1. Notes differ by channel too. A new run lets operator 43 pass one more
    // value.
    optest::runTable({
        {178, {{0, "1"}, {0, "1"}, {0, "2"}, {0, "1"}, {0, "[1]"}, {0, "[1]"}}, "0:1 | 0:2 | 0:1 | 0:[1]"},
        {244, {{0, "on 60 1"}, {0, "on 60 1"}, {0, "on 60 2"}}, "0:noteon 60 100 1 | 0:noteon 60 100 2"},
        {43, {{0, "'a'"}, {0, "'b'"}, {activate, ""}, {0, "'c'"}, {0, "'d'"}}, "0:'a' | 0:'c'"},
    });
}

TEST(TimingOperators, TheSwingerDelaysOffBeatsByTheSwingOfTheirPosition)
{
    // With swing 1, position 480 is halfway through a 960-tick cycle and is delayed by 240, so 'x'
    // leaves on tick 241. Positions 960 and 1920 start a cycle and get no delay, nor does 480
    // while the amount is left at its default.
    optest::runTable({
        {293,
         {{setAttr, "swingAmount=1"},
          {transport, "480 play"},
          {2, "'x'"},
          {ticks, "240"},
          {expect, ""},
          {ticks, "1"}},
         "0:'x'"},
        {293, {{setAttr, "swingAmount=1"}, {transport, "960 play"}, {2, "'x'"}, {ticks, "1"}}, "0:'x'"},
        {293, {{transport, "480 play"}, {2, "'x'"}, {ticks, "1"}}, "0:'x'"},
        {294,
         {{setAttr, "swingAmount=1"}, {transport, "1920 play"}, {2, "on 60 1"}, {ticks, "1"}},
         "0:noteon 60 100 1"},
        {293, {{0, "9"}}, " ! error at 'swing base': given value doesn't match the enumeration values"},
    });

    // Cycles count from the start of the current time signature.
    optest::FlowRig rig;
    rig.signature.current.sigStartTick = 480;
    auto& op = rig.make(294);
    // Amounts above 1 are held at 1.0 rather than refused.
    rig.feed(op, 1, "1.5");
    EXPECT_EQ(dynamic_cast<CnAttrDouble*>(op.findPersistable("swingAmount"))->getValue(), 1.0);
    rig.feed(op, 0, "'1/16t'");
    EXPECT_EQ(dynamic_cast<AttrEnum*>(op.findPersistable("swingBase"))->getValue(), 5);
    rig.feed(op, 0, "'1/8'");
    // Counted from the signature's start at 480, position 1920 is 1440, or 960 + 480, an off-beat.
    // Counted from zero it would be 2 × 960, on the beat, and the note would leave on tick 1.
    rig.state.tick = 1920;
    rig.feed(op, 2, "on 60 1");
    EXPECT_EQ(timingtest::ticksThatSent(rig, op, 241), (std::vector<int>{241}));
}

TEST(TimingOperators, TheSwingersBaseAndAmountAreMappingTargets)
{
    optest::FlowRig rig;
    auto& op = rig.make(293);
    auto* provider = op.getSinkProvider();
    ASSERT_NE(provider, nullptr);
    // An unknown attribute name gives no sink, so callers must check for null.
    EXPECT_EQ(provider->createSink(timingtest::attributeTag("nothing")), nullptr);

    auto base = provider->createSink(timingtest::attributeTag("swingBase"));
    auto amount = provider->createSink(timingtest::attributeTag("swingAmount"));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(base->getName(), "swing base");
    EXPECT_EQ(amount->getName(), "swing amount");

    auto& baseResponse = dynamic_cast<controller::NumericResponse&>(*base);
    auto& amountResponse = dynamic_cast<controller::NumericResponse&>(*amount);
    EXPECT_EQ(baseResponse.getRange().getRange().maximum, 7.0);
    EXPECT_EQ(baseResponse.fromNormalised(1.0), 7.0);
    // Enumeration values drop their fraction instead of rounding, so 5.7 selects index 5.
    baseResponse.setValue(5.7, rig.state);
    EXPECT_EQ(dynamic_cast<AttrEnum*>(op.findPersistable("swingBase"))->getValue(), 5);
    // The amount is clamped to 1.0 on writing; the zero interval below means that the range has no
    // steps, so 0.25 is kept exactly.
    amountResponse.setValue(2.0, rig.state);
    EXPECT_EQ(amountResponse.getValue(), 1.0);
    amountResponse.setValue(0.25, rig.state);
    EXPECT_EQ(dynamic_cast<CnAttrDouble*>(op.findPersistable("swingAmount"))->getValue(), 0.25);
    EXPECT_EQ(amountResponse.getRange().getRange().interval, 0.0);
}
