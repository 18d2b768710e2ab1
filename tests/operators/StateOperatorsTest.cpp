/*
 * Checks operators that remember something between inputs: latches, note holds, memories shared
 * over cables, and sends paired with receives. Simple cases go through a local table runner, while
 * the memory and send tests build small graphs by hand. There, operators are made bare, wired, and
 * then installed before anything is fed. Reading the rig's outcome also empties it, so a later
 * comparison sees only what arrived since the previous one.
 */
#include "FlowRig.h"

#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"

#include "operators/BuiltInOperators.h"
#include "patch/cables/ConnectionSet.h"
#include "patch/Patch.h"
#include "values/attributes/AttrString.h"

#include <gtest/gtest.h>

namespace
{

// One table row: the operator's type number, the inlet and value pairs fed in order, and the
// arrivals expected at the end, joined by " | ".
struct StateCase
{
    int type;
    std::vector<std::pair<int, std::string>> inputs;
    std::string expected;
};

// Builds a new rig per case so that no stored value or held note leaks into the next. The trace
// lists the type and inputs, which tells a failing row from its neighbours.
void run(const std::vector<StateCase>& cases)
{
    for (auto& c : cases)
    {
        std::string trace = std::to_string(c.type);
        for (auto& [inlet, text] : c.inputs)
            trace += " " + std::to_string(inlet) + "=" + text;
        SCOPED_TRACE(trace);

        optest::FlowRig rig;
        auto& op = rig.make(c.type);
        for (auto& [inlet, text] : c.inputs)
            rig.feed(op, inlet, text);
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

} // namespace

TEST(StateOperators, LatchesHoldWhatWasWritten)
{
    // Operator 135 answers each trigger, repeating its value, while 41 answers only if nothing has
    // been sent yet or a new value was written since. Two writes before a trigger leave just the
    // later one, hence 6 and not 5.
    run({
        {135, {{1, "!"}}, "0:undefined"},
        {135, {{0, "5"}, {1, "!"}, {1, "!"}, {0, "'a'"}, {1, "!"}}, "0:5 | 0:5 | 0:'a'"},
        {41, {{1, "!"}, {1, "!"}}, "0:undefined"},
        {41, {{1, "!"}, {0, "5"}, {1, "!"}, {1, "!"}}, "0:undefined | 0:5"},
        {41, {{0, "5"}, {0, "6"}, {1, "!"}}, "0:6"},
    });
}

TEST(StateOperators, HoldKeepsNotesSoundingUntilANewPhraseOrARelease)
{
    // In 151 a note-on that comes after the keys were let go starts a new phrase, so 60 is
    // released before 64 sounds; with 60 still down, 64 joins it. In 150 a second note-on of the
    // same key releases it. A release empties the held set, so a repeated one sends nothing.
    run({
        {151, {{0, "on 60 1"}, {0, "off 60 1"}, {0, "on 64 1"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1 | 0:noteon 64 100 1"},
        {151, {{0, "on 60 1"}, {0, "on 64 1"}, {1, "!"}, {1, "!"}},
         "0:noteon 60 100 1 | 0:noteon 64 100 1 | 0:noteoff 60 0 1 | 0:noteoff 64 0 1"},
        {151, {{0, "onu 60 1"}, {0, "cc 1 2 3"}, {1, "!"}},
         "0:noteon 60 100 1 | 0:controller 1 2 3 | 0:noteoff 60 0 1"},
        {150, {{0, "on 60 1"}, {0, "off 60 1"}, {0, "on 60 1"}, {0, "off 60 1"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1"},
        {150, {{0, "on 60 1"}, {0, "on 62 2"}, {1, "!"}, {1, "!"}},
         "0:noteon 60 100 1 | 0:noteon 62 100 2 | 0:noteoff 60 0 1 | 0:noteoff 62 0 2"},
    });
}

TEST(StateOperators, HeldNotesAreForgottenSilentlyWhenTheRunStateIsReset)
{
    optest::FlowRig rig;
    auto& hold = rig.make(151);
    rig.feed(hold, 0, "on 60 1");
    // The reset drops the held note without a note-off, so the release that follows finds nothing
    // to end.
    hold.resetRunState();
    rig.feed(hold, 1, "!");
    EXPECT_EQ(rig.outcome(), "0:noteon 60 100 1");
}

TEST(MemoryOperators, ALoadReadsWhatAStoreWroteInTheSameTick)
{
    optest::FlowRig rig;
    auto& memory = rig.makeBare(152);
    auto& store = rig.makeBare(155);
    auto& load = rig.makeBare(156);
    // The last argument, 2, makes these memory cables; the memory reaches the load only through
    // the store. The load's outlet 0 passes the memory on and its outlet 1 sends the value read.
    rig.wire(memory, 0, store, 0, 2);
    rig.wire(store, 0, load, 0, 2);
    rig.wire(load, 1, rig.recorder, 0);
    rig.install();

    // Nothing has been stored yet, so the load sends undefined rather than staying silent.
    rig.feed(load, 1, "!");
    rig.feed(store, 1, "[1, 2]");
    rig.feed(load, 1, "!");
    EXPECT_EQ(rig.outcome(), "0:undefined | 0:[1, 2]");

    // A new snapshot keeps the value.
    rig.install();
    rig.feed(load, 1, "!");
    EXPECT_EQ(rig.outcome(), "0:[1, 2]");
}

TEST(MemoryOperators, MemoryPassesThroughMacroPinModulesSendsAndLoopsOfCables)
{
    optest::FlowRig rig;
    auto& memory = rig.makeBare(152);
    auto& macroInlet = rig.makeBare(153);
    auto& store = rig.makeBare(155);
    auto& macroOutlet = rig.makeBare(154);
    auto& thru = rig.makeBare(157);
    auto& send = rig.makeBare(264);
    auto& receive = rig.makeBare(265);
    auto& load = rig.makeBare(156);
    // memory -> [macro: memory inlet -> store -> memory outlet] -> thru -> send ~ receive -> load
    rig.wire(memory, 0, macroInlet, 0, 2);
    rig.wire(macroInlet, 0, store, 0, 2);
    rig.wire(store, 0, macroOutlet, 0, 2);
    rig.wire(macroOutlet, 0, thru, 0, 2);
    rig.wire(thru, 0, send, 0, 2);
    rig.wire(send, 0, receive, 0, 2);
    rig.wire(receive, 0, load, 0, 2);
    // A memory cable back to the store must not send the memory round for ever.
    rig.wire(load, 0, store, 0, 2);
    rig.wire(load, 1, rig.recorder, 0);
    rig.install();

    // The store sits near the start of the chain and the load at its end, so a 7 at the recorder
    // proves that both hold the same memory.
    rig.feed(store, 1, "7");
    rig.feed(load, 1, "!");
    EXPECT_EQ(rig.outcome(), "0:7");
}

TEST(MemoryOperators, StoresAndLoadsWithoutAMemoryDoNothing)
{
    optest::FlowRig rig;
    auto& store = rig.make(155);
    auto& load = rig.make(156);
    // The feeds must still return true: a store or load with no memory ignores its input and
    // reports no error.
    EXPECT_TRUE(rig.feed(store, 1, "1"));
    EXPECT_TRUE(rig.feed(load, 1, "!"));
    EXPECT_EQ(rig.outcome(), "");
}

TEST(SendReceive, SendsReachTheReceivesOfTheirLabelKindAndLevel)
{
    optest::FlowRig rig;
    auto& send = rig.makeBare(197);
    auto& receive = rig.make(200);
    rig.wire(send, 0, receive, 0);
    rig.install();
    EXPECT_TRUE(rig.feed(send, 0, "'hop'"));
    EXPECT_EQ(rig.outcome(), "0:'hop'");

    auto& midiSend = rig.makeBare(257);
    auto& midiReceive = rig.make(175);
    rig.wire(midiSend, 0, midiReceive, 0, 1);
    // Installing again brings the added MIDI pair into the running graph; its cable is made with 1
    // as the last argument.
    rig.install();
    rig.feed(midiSend, 0, "on 1 2");
    EXPECT_EQ(rig.outcome(), "0:noteon 1 100 2");
}

TEST(SendReceive, PairsAreMadeOnlyByIdenticalLabelsAtOneLevel)
{
    optest::FlowRig rig;
    Patch patch(nullptr, nullptr);
    patch.setFactory(rig.factory.get());
    // Creates an operator under the given parent, sets its label and returns its id, which the
    // expected cable is built from.
    auto add = [&](int type, int parent, const char* label)
    {
        auto* op = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), type, parent, -1, 0, 0,
                                                   nullptr);
        dynamic_cast<AttrString*>(op->findPersistable("label"))->setValue(label);
        return op->getId();
    };

    // Only the third operator added with label "a" pairs with the send. The others fail on one
    // point apiece: "A" differs in case, 175 and 265 are of another kind, and the last lies inside
    // the macro.
    const int send = add(197, 0, "a");
    add(200, 0, "A");
    const int receive = add(200, 0, "a");
    add(175, 0, "a");
    add(265, 0, "a");
    auto* macro = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 14, 0, -1, 0, 0, nullptr);
    add(200, macro->getId(), "a");

    ConnectionSet connections;
    const auto cables = connections.findImplicitCables(patch);
    ASSERT_EQ(cables.size(), 1u);
    EXPECT_EQ(cables[0], patch::CableId(send, 0, receive, 0, 0));
}
