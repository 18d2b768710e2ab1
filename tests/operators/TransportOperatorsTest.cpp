/*
 * Checks operators that read the transport, the metre, the tempo or an automation curve. Questions
 * are asked through an inlet and answered from the rig's current position, while events arise from
 * ticking alone. Most cases are table rows; tests that change the metre, refuse a value or jump
 * about set the rig's state by hand between ticks.
 */
#include "TableRun.h"

#include "mappings/base/NumericResponse.h"
#include "mappings/base/Sink.h"
#include "mappings/base/SinkProvider.h"
#include "mappings/base/Tag.h"

#include <gtest/gtest.h>

using optest::activate;
using optest::expect;
using optest::setAttr;
using optest::ticks;
using optest::transport;

TEST(TransportOperators, ClockPlayingAndGridQuestionsReadTheTicksPosition)
{
    // A bar is 3840 ticks here, so with 2 on inlet 0 operator 308 answers true at 0 and 7680 but
    // not at 3840. Operator 291 tests for multiples of 200 even when stopped. At 120 beats a
    // minute half a second is one beat, or 960 ticks.
    optest::runTable({
        {57, {{transport, "123 play"}, {0, "!"}}, "0:123"},
        {205, {{0, "!"}, {transport, "0 play"}, {0, "!"}}, "0:false | 0:true"},
        {308,
         {{0, "2"},
          {transport, "0 play"},
          {1, "!"},
          {transport, "3840 play"},
          {1, "!"},
          {transport, "7680 play"},
          {1, "!"}},
         "0:true | 0:false | 0:true"},
        {291,
         {{0, "200"},
          {1, "!"},
          {transport, "200 stop"},
          {1, "!"},
          {transport, "300 stop"},
          {1, "!"},
          {transport, "400 stop"},
          {1, "!"}},
         "0:true | 0:true | 0:false | 0:true"},
        {114, {{0, "0.5"}, {0, "[0.5, 1, 0]"}}, "0:960 | 0:[960, 1920, 0]"},
    });
}

TEST(TransportOperators, EventsFollowTransportTicksAndMetre)
{
    // Operators 137 and 138 signal once at the change between stopped and playing, however many
    // ticks follow. The metronome at interval 10 fires at 0, 960 and 1920; position 1920 is
    // reached only by the 1921st tick.
    optest::runTable({
        {137,
         {{ticks, "2"}, {transport, "0 play"}, {ticks, "3"}, {transport, "9 stop"}, {ticks, "2"}},
         "0:signal"},
        {138,
         {{transport, "0 play"}, {ticks, "3"}, {expect, ""}, {transport, "9 stop"}, {ticks, "2"}},
         "0:signal"},
        {181, {{ticks, "3"}}, "0:signal | 0:signal | 0:signal"},
        {40,
         {{setAttr, "interval=10"}, {transport, "0 play"}, {ticks, "1921"}},
         "0:signal | 0:signal | 0:signal"},
        {40, {{0, "'1/4'"}, {transport, "0 stop"}, {ticks, "1000"}}, ""},
        {40, {{0, "21"}}, " ! error at 'interval': given value doesn't match the enumeration values"},
        {312, {{0, "!"}}, "0:120.0 | 1:4 | 2:4"},
        {313, {{ticks, "3"}, {expect, "0:signal"}, {activate, ""}, {ticks, "1"}}, "0:signal"},
    });

    optest::FlowRig rig;
    auto& onChange = rig.make(313);
    rig.tick(onChange);
    rig.signature.current.bpm = 121.0;
    // Two ticks follow one tempo change but add one signal. Returning to 120 counts as a change as
    // well, because the comparison is with the previous tick.
    rig.tick(onChange, 2);
    rig.signature.current.bpm = 120.0;
    rig.tick(onChange);
    rig.signature.current.numerator = 3;
    rig.tick(onChange);
    EXPECT_EQ(rig.outcome(), "0:signal | 0:signal | 0:signal | 0:signal");

    // At 90 beats a minute one second is 1.5 beats: 1.5 × 960 = 1440.
    rig.signature.current.bpm = 90.0;
    auto& seconds = rig.make(114);
    rig.feed(seconds, 0, "1");
    EXPECT_EQ(rig.outcome(), "0:1440");
}

TEST(TransportOperators, GetMeterStopsWhenTheTempoIsRefused)
{
    optest::FlowRig rig;
    // The recorder still notes the refused tempo, but the failure must come back to the caller and
    // keep the other two outlets silent.
    rig.recorder.refusing = {0};
    auto& op = rig.make(312);
    EXPECT_FALSE(rig.feed(op, 0, "!"));
    EXPECT_EQ(rig.outcome(), "0:120.0");
}

TEST(TransportOperators, OnSetupSignalsOnceARunStartsWhenItsOutletIsConnected)
{
    optest::FlowRig rig;
    auto& connected = rig.make(180);
    auto& alone = rig.makeBare(180);
    connected.runReset(rig.state);
    alone.runReset(rig.state);
    EXPECT_EQ(rig.outcome(), "0:signal");
    // A second reset on the same operator must not repeat the signal.
    connected.runReset(rig.state);
    EXPECT_EQ(rig.outcome(), "");
}

TEST(TransportOperators, TheBeatClockStartsClocksRelocatesAndStops)
{
    optest::FlowRig rig;
    auto& op = rig.make(88);
    // Sets the position outright and runs one tick, so that jumps can be made as well as steady
    // playing.
    auto at = [&](std::int64_t tick, bool playing)
    {
        rig.state.tick = tick;
        rig.state.playing = playing;
        op.runTick(rig.state);
        return rig.outcome();
    };

    EXPECT_EQ(at(0, false), "");
    EXPECT_EQ(at(0, true), "0:start | 0:clock");
    std::string clocks;
    // Clocks fall 40 ticks apart, 24 to a quarter note, so positions 1 to 3840 hold 3840 / 40 = 96
    // of them.
    for (std::int64_t tick = 1; tick <= 3840; ++tick)
        clocks += at(tick, true).empty() ? "" : "c";
    EXPECT_EQ(clocks, std::string(96, 'c'));

    // Song positions count 240-tick sixteenths and are rounded up: 10000 / 240 is 41.7, so 42 is
    // sent, which is position 10080. Clocks stay silent until playing reaches it, although 10040
    // would also be a multiple of 40.
    EXPECT_EQ(at(10000, true), "0:stop | 0:songposition 42 | 0:continue");
    clocks.clear();
    for (std::int64_t tick = 10001; tick <= 10080; ++tick)
        clocks += at(tick, true).empty() ? "" : "c";
    EXPECT_EQ(clocks, "c");
    // A step of just one clock length is not taken as a jump, so no stop or song position is sent.
    EXPECT_EQ(at(10120, true), "0:clock");
    EXPECT_EQ(at(10120, false), "0:stop");
    // Resuming where it stopped needs no new song position.
    EXPECT_EQ(at(10120, true), "0:continue | 0:clock");

    // Song Position counts sixteenths in 14 bits: a far jump is held at the last one.
    EXPECT_EQ(at(100000000, true), "0:stop | 0:songposition 16383 | 0:continue");
}

TEST(TransportOperators, AutomationSendsItsCurveOnlyWhilePlaying)
{
    struct Case
    {
        int curveId;
        bool playing;
        std::string expected;
    };
    // An unchanged curve value is sent again on the next tick. Ids without a value, -1 and 5, stay
    // silent and report nothing.
    const Case cases[] = {{4, true, "0:0.25 | 0:0.25"}, {4, false, ""}, {-1, true, ""}, {5, true, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.curveId);
        optest::FlowRig rig;
        rig.automation.values[4] = 0.25;
        auto& op = rig.make(60);
        optest::setAttribute(op, "curveId=" + std::to_string(c.curveId));
        rig.state.playing = c.playing;
        rig.tick(op, 2);
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

TEST(TransportOperators, TheMetronomesIntervalIsAMappingTarget)
{
    optest::FlowRig rig;
    auto& op = rig.make(40);
    controller::Tag tag;
    tag.setString("Type", "attribute");
    tag.setString("Attribute", "interval");
    auto sink = op.getSinkProvider()->createSink(tag);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->getName(), "interval");
    // The sink writes an index into the interval list; the display text shows that 10 stands for
    // "1/4".
    dynamic_cast<controller::NumericResponse&>(*sink).setValue(10.0, rig.state);
    EXPECT_EQ(op.getDisplayText(), "1/4");
}
