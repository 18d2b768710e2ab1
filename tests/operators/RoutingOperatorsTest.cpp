/*
 * Feeds values to the routing operators and compares where they arrive with an expected text. Most
 * tests are tables: each case gets a new rig, applies attributes and inlet values in the order
 * listed, and reads the recorder's arrivals and the console as one string. Tests that depend on
 * wiring, refusals, nesting depth or run state build their rig themselves. Two ideas recur: data
 * follows the control of the moment, while note-offs follow the record of their note-on.
 */
#include "FlowRig.h"

#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"

#include "patch/pins/Pins.h"
#include "support/ReceiverAnswers.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"

#include <gtest/gtest.h>

namespace
{

/** Inlet -1 sets an attribute ("matchNotes=0", "numOutlets=4"); any other inlet receives the value. */
struct RouteCase
{
    int type;
    std::vector<std::pair<int, std::string>> inputs;
    std::string expected; ///< "inlet:value" arrivals at the recorder joined by " | ", then " ! " and console texts
};

// Splits at the first equals sign and tries the attribute kinds in turn: "matchNotes=0" finds a
// flag and sets it to false, "numOutlets=3" a count. An unknown name or another kind throws, so a
// misspelt setting fails the test instead of passing unnoticed.
void setAttribute(Operator& op, const std::string& setting)
{
    const auto equals = setting.find('=');
    const juce::String name(setting.substr(0, equals));
    const juce::String text(setting.substr(equals + 1));
    auto* attribute = op.findPersistable(name);
    if (auto* flag = dynamic_cast<AttrBool*>(attribute))
        flag->setValue(text.getIntValue() != 0);
    else if (auto* count = dynamic_cast<CnAttrInt*>(attribute))
        count->setValue(text.getIntValue());
    else if (auto* string = dynamic_cast<AttrString*>(attribute))
        string->setValue(text);
    else
        throw std::runtime_error("no attribute " + setting);
}

class RoutingOperatorsTest : public ::testing::Test
{
protected:
    void run(const std::vector<RouteCase>& cases)
    {
        for (auto& c : cases)
        {
            std::string trace = std::to_string(c.type);
            for (auto& [inlet, text] : c.inputs)
                trace += " " + std::to_string(inlet) + "=" + text;
            SCOPED_TRACE(trace);

            // A new rig for each case, so recorded notes, controls and errors cannot leak into the
            // next.
            optest::FlowRig rig;
            auto& op = rig.make(c.type);
            for (auto& [inlet, text] : c.inputs)
                if (inlet < 0)
                    setAttribute(op, text);
                else
                    rig.feed(op, inlet, text);
            EXPECT_EQ(rig.outcome(), c.expected);
        }
    }
};

} // namespace

// For 179 an unfed control or an empty list sends to outlet 1, while 'x' and 1.5 send to outlet 0.
// The index of 176 is truncated, 1.9 to 1, and an index without an outlet drops the value with no
// message. Type 30 chooses among inlets instead: control 1 lets inlet 2 through.
TEST_F(RoutingOperatorsTest, DataRoutersFollowTheirControl)
{
    run({
        {179, {{1, "5"}}, "1:5"},
        {179, {{0, "[]"}, {1, "5"}}, "1:5"},
        {179, {{0, "'x'"}, {1, "5"}}, "0:5"},
        {179, {{0, "1.5"}, {1, "[1]"}}, "0:[1]"},
        {176, {{1, "7"}}, "0:7"},
        {176, {{0, "1"}, {1, "7"}}, "1:7"},
        {176, {{0, "1.9"}, {1, "7"}}, "1:7"},
        {176, {{0, "5"}, {1, "7"}}, ""},
        {176, {{0, "-1"}, {1, "7"}}, ""},
        {176, {{-1, "numOutlets=3"}, {0, "2"}, {1, "7"}}, "2:7"},
        {30, {{1, "7"}, {2, "8"}}, "0:7"},
        {30, {{0, "1"}, {1, "7"}, {2, "8"}}, "0:8"},
        {30, {{0, "5"}, {1, "7"}, {2, "8"}}, ""},
        {230, {{0, "'v'"}}, "0:'v' | 1:'v'"},
        {230, {{-1, "numOutlets=4"}, {0, "1"}}, "0:1 | 1:1 | 2:1 | 3:1"},
        {54, {{0, "on 60 1"}}, "0:noteon 60 100 1 | 1:noteon 60 100 1"},
    });
}

TEST_F(RoutingOperatorsTest, MidiRoutersKeepNotesWholeWhileMatchingNotes)
{
    // In the inputs "on 60 1" is key 60 on channel 1, recorded with velocity 100. In the first 202
    // case, control 0 admits inlet 1. After control 1 the note-off at inlet 1 still passes because
    // its note-on did, note 62 there is blocked, and note 64 at inlet 2 passes.
    run({
        // A note-off leaves where its note-on left, after the control moved.
        {240, {{0, "true"}, {1, "on 60 1"}, {0, "false"}, {1, "off 60 1"}, {1, "on 61 1"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1 | 1:noteon 61 100 1"},
        {240, {{-1, "matchNotes=0"}, {0, "true"}, {1, "on 60 1"}, {0, "false"}, {1, "off 60 1"}},
         "0:noteon 60 100 1 | 1:noteoff 60 0 1"},
        {201, {{0, "1"}, {1, "on 60 1"}, {0, "0"}, {1, "off 60 1"}}, "1:noteon 60 100 1 | 1:noteoff 60 0 1"},
        {201, {{-1, "matchNotes=0"}, {0, "1"}, {1, "on 60 1"}, {0, "0"}, {1, "off 60 1"}},
         "1:noteon 60 100 1 | 0:noteoff 60 0 1"},
        // The same key on another channel, or uncoupled, is another note.
        {201, {{0, "1"}, {1, "on 60 1"}, {1, "onu 60 1"}, {0, "0"}, {1, "off 60 2"}, {1, "off 60 1"}},
         "1:noteon 60 100 1 | 1:noteon 60 100 1 | 1:noteoff 60 0 1"},
        {202, {{1, "on 60 1"}, {0, "1"}, {1, "off 60 1"}, {1, "on 62 1"}, {2, "on 64 1"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1 | 0:noteon 64 100 1"},
        {202, {{-1, "matchNotes=0"}, {1, "on 60 1"}, {0, "1"}, {1, "off 60 1"}, {2, "cc 7 1 1"}},
         "0:noteon 60 100 1 | 0:controller 7 1 1"},
        // A note-off on the selected inlet passes only with its note-on's record.
        {202, {{2, "on 60 1"}, {0, "1"}, {2, "off 60 1"}}, ""},
        // Note-offs never seen are swallowed; other messages pass.
        {240, {{1, "off 60 1"}, {1, "cc 7 1 1"}}, "1:controller 7 1 1"},
        {201, {{1, "off 60 1"}}, ""},
        {202, {{1, "off 60 1"}}, ""},
    });
}

TEST_F(RoutingOperatorsTest, IndexesOutsideTheOutletsAreInvalidForTheMidiSwitch)
{
    // With the default two outlets index 2 is already out of range, and a third outlet makes it
    // valid. Where the data switch drops the value silently, this one reports an error.
    run({
        {201, {{0, "-3"}, {1, "on 60 1"}}, " ! invalid index"},
        {201, {{0, "5"}, {1, "cc 1 1 1"}}, " ! invalid index"},
        {201, {{0, "2"}, {1, "cc 1 1 1"}}, " ! invalid index"},
        {201, {{-1, "numOutlets=3"}, {0, "2"}, {1, "cc 1 1 1"}}, "2:controller 1 1 1"},
        // A note-on recorded with an invalid index fails the same way at its note-off.
        {201, {{0, "40"}, {1, "on 60 1"}, {0, "0"}, {1, "off 60 1"}}, " ! invalid index ! invalid index"},
    });
}

TEST_F(RoutingOperatorsTest, TheHundredAndTwentyNinthNoteIsSentButItsNoteOffIsSwallowed)
{
    optest::FlowRig rig;
    auto& branch = rig.make(240);
    rig.feed(branch, 0, "true");
    // Keys 0 to 127 on channel 1 fill the 128 records. The next note-on still goes out but finds
    // no room to be remembered.
    for (int k = 0; k < 128; ++k)
        rig.feed(branch, 1, "on " + std::to_string(k) + " 1");
    rig.feed(branch, 1, "on 5 2");
    EXPECT_EQ(rig.recorder.arrivals.size(), 129u);
    EXPECT_EQ(rig.recorder.arrivals.back(), "0:noteon 5 100 2");
    // Reading the outcome also empties the recorder, so only the note-offs show below.
    rig.outcome();

    rig.feed(branch, 0, "false");
    // Swallowed although key 5 on channel 1 is on record, since the channel is part of the match.
    // The note-off for key 127 then goes to outlet 0, where its note-on went, despite the control
    // now being false.
    rig.feed(branch, 1, "off 5 2");
    rig.feed(branch, 1, "off 127 1");
    EXPECT_EQ(rig.outcome(), "0:noteoff 127 0 1");
}

TEST_F(RoutingOperatorsTest, NotesAreForgottenWhenTheRunStateIsReset)
{
    optest::FlowRig rig;
    auto& branch = rig.make(240);
    rig.feed(branch, 1, "on 60 1");
    // The reset drops the record, so the note-off below counts as never seen and is swallowed.
    branch.resetRunState();
    rig.feed(branch, 1, "off 60 1");
    EXPECT_EQ(rig.outcome(), "1:noteon 60 100 1");
}

TEST_F(RoutingOperatorsTest, WithoutAControlNothingIsRouted)
{
    optest::FlowRig rig;
    auto& branch = rig.make(179);
    // An argument with no value at all is an error, unlike a control that was merely never fed,
    // which routes to outlet 1.
    branch.getArguments().setValue(0, nullptr);
    EXPECT_FALSE(rig.feed(branch, 1, "1"));
    EXPECT_EQ(rig.outcome(), " ! missing argument");
}

TEST_F(RoutingOperatorsTest, OrderStopsAtTheFirstRefusal)
{
    optest::FlowRig rig;
    auto& order = rig.make(230);
    setAttribute(order, "numOutlets=3");
    // The refused value is still recorded at outlet 1; the missing arrival at outlet 2 is what
    // shows that sending stopped.
    rig.recorder.refusing = {1};
    EXPECT_FALSE(rig.feed(order, 0, "1"));
    EXPECT_EQ(rig.outcome(), "0:1 | 1:1");
}

TEST_F(RoutingOperatorsTest, LoweringTheCountKeepsTheFirstPins)
{
    optest::FlowRig rig;
    for (int type : {176, 201, 230, 54})
    {
        SCOPED_TRACE(type);
        auto& op = rig.makeBare(type);
        setAttribute(op, "numOutlets=4");
        setAttribute(op, "numOutlets=2");
        auto& pins = *op.getOutlets();
        ASSERT_EQ(pins.size(), 2);
        EXPECT_EQ(pins.getName(0), "0");
        EXPECT_EQ(pins.getName(1), "1");
    }
    for (int type : {30, 202})
    {
        SCOPED_TRACE(type);
        auto& op = rig.makeBare(type);
        setAttribute(op, "numInlets=4");
        setAttribute(op, "numInlets=2");
        auto& pins = *op.getInlets();
        // The count leaves out the control, so two inlets make three pins. Names count from 0
        // behind it, which is why key 2 carries the name "1".
        ASSERT_EQ(pins.size(), 3);
        EXPECT_EQ(pins.getName(0), "control");
        EXPECT_EQ(pins.getKey(2), 2);
        EXPECT_EQ(pins.getName(2), "1");
    }
}

TEST_F(RoutingOperatorsTest, PassThroughsForwardEverythingOfTheirKind)
{
    run({
        {95, {{0, "[1, 2]"}}, "0:[1, 2]"},
        {16, {{0, "3"}}, "0:3"},
        {96, {{0, "on 60 1"}}, "0:noteon 60 100 1"},
        {17, {{0, "off 60 1"}}, "0:noteoff 60 0 1"},
        {18, {{0, "cc 1 2 3"}}, "0:controller 1 2 3"},
    });
}

TEST_F(RoutingOperatorsTest, AFeedbackLoopOfPassThroughsStopsAtTheTicksDepthLimit)
{
    // Pass-throughs send what they receive as their last step: a loop of them goes round until
    // the 257th nested receive, which is refused, and leaves the depth where the feed found it.
    for (const int length : {1, 2, 3})
    {
        SCOPED_TRACE(length);
        optest::FlowRig rig;
        std::vector<Operator*> loop;
        for (int k = 0; k < length; ++k)
            loop.push_back(&rig.makeBare(95));
        // The modulo closes the ring; with a length of 1 the operator is wired to itself.
        for (int k = 0; k < length; ++k)
            rig.wire(*loop[static_cast<size_t>(k)], 0, *loop[static_cast<size_t>((k + 1) % length)], 0);
        rig.install();

        EXPECT_FALSE(rig.feed(*loop[0], 0, "5"));
        EXPECT_EQ(rig.outcome(), " ! call recursion depth exceeded");
        EXPECT_EQ(rig.state.depth, 0);
        // The first receive is the feed's, so the 257th falls on the operator 256 hops on.
        EXPECT_TRUE(loop[static_cast<size_t>(256 % length)]->hasError());
    }
}

TEST_F(RoutingOperatorsTest, AnOperatorThatSendsAsItsLastStepAnswersWhatItsReceiverAnswersAndKeepsTheDepth)
{
    // The pass-through, the data branch and switches, latch and hold latch: each hands the value
    // on as the last thing its receive does. The receive that fed it still puts the depth back,
    // a refusal comes back as the feed's answer, and the receiver is one receive deeper, so that
    // fed at the limit's edge it is the one refused.
    struct Case
    {
        int type;
        std::vector<std::pair<int, std::string>> setup;
        int inlet;
        std::string fed;
        int outlet;
        std::string sent;
    };
    const Case cases[] = {
        {95, {}, 0, "5", 0, "5"},
        {179, {}, 1, "5", 1, "5"},
        {179, {{0, "true"}}, 1, "5", 0, "5"},
        {176, {{0, "1"}}, 1, "5", 1, "5"},
        {30, {{0, "1"}}, 2, "5", 0, "5"},
        {135, {{0, "5"}}, 1, "!", 0, "5"},
        {41, {{0, "5"}}, 1, "!", 0, "5"},
    };
    for (const auto& c : cases)
        for (const auto receiver : testsupport::everyReceiver)
        {
            SCOPED_TRACE(testing::Message()
                         << "type " << c.type << ", receiver " << static_cast<int>(receiver));
            optest::FlowRig rig;
            auto& op = rig.make(c.type);
            // Setup runs before the refusal and the raised depth are in place, so it has to
            // succeed whichever receiver is being tested.
            for (const auto& [inlet, text] : c.setup)
                ASSERT_TRUE(rig.feed(op, inlet, text));
            if (receiver == testsupport::Receiver::refuses)
                rig.recorder.refusing = {c.outlet};
            const int depth = testsupport::startingDepthFor(receiver);
            rig.state.depth = depth;

            // Only an accepting receiver makes the feed answer true, so the operator must pass the
            // answer back unchanged.
            EXPECT_EQ(rig.feed(op, c.inlet, c.fed), receiver == testsupport::Receiver::accepts);

            EXPECT_EQ(rig.state.depth, depth);
            const auto arrival = std::to_string(c.outlet) + ":" + c.sent;
            // A refusing receiver has still seen the value and so leaves an arrival; one past the
            // limit is turned away before recording and leaves only the console text.
            EXPECT_EQ(rig.outcome(),
                      receiver == testsupport::Receiver::pastTheLimit ? " ! call recursion depth exceeded" : arrival);
            // The error belongs to the receiver that went too deep, not to the operator that sent
            // to it, and a plain refusal marks neither.
            EXPECT_EQ(rig.recorder.hasError(), receiver == testsupport::Receiver::pastTheLimit);
            EXPECT_FALSE(op.hasError());
        }
}
