/*
 * Checks what becomes of the notes a cable holds when cables are removed from a running outlet. A
 * test wires cables from the source probe through Wiring, calls install() to put them on the
 * outlet, sends values, then removes a cable and reads what the destination received. A cable
 * connected with 1 as its last argument counts the notes that pass through it and sends the
 * missing note-offs when it is removed; one connected with 0 has no note store at all.
 */
#include "DataflowFixture.h"

#include "values/heap/MidiObjects.h"

#include <gtest/gtest.h>

using namespace dataflowtest;

namespace
{

struct RuntimeConnectionsTest : ::testing::Test
{
    // Collects the keys of the note-offs a probe received, in order of arrival, and skips other
    // values. Each note-off is also checked for velocity 0, channel 1 and inlet 2, so the helper
    // fits only tests whose cable leads to inlet 2 and whose notes are on channel 1.
    std::vector<int> noteOffKeys(const Probe& probe)
    {
        std::vector<int> keys;
        for (auto& arrival : probe.received)
            if (auto* off = vm::objectCast<vm::NoteOffObj>(arrival.value))
            {
                EXPECT_EQ(off->getVelocity(), 0);
                EXPECT_EQ(off->getChannel(), 1);
                EXPECT_EQ(arrival.inlet, 2);
                keys.push_back(off->getKey());
            }
        return keys;
    }

    // Declared before the probes because they take the engine when they are built, and members are
    // built in declaration order and destroyed in reverse.
    Engine engine;
    Wiring wiring;
    dataflow::CallState state = Engine::tickState();
    Probe source{engine, 1};
    Probe destination{engine, 2};
};

} // namespace

TEST_F(RuntimeConnectionsTest, RemovingAMidiCableThatHoldsNotes60And60And64SendsThreeNoteOffsInThatOrder)
{
    auto& cable = wiring.connect(source, destination, 2, 1);
    wiring.install();

    // Key 60 is sent twice, so it is held twice and needs two note-offs. They are expected by
    // ascending key, 60, 60, 64, and not in the order played.
    for (int key : {64, 60, 60})
        source.outlet->send(engine.factory.makeNoteOn(key, 100, 1, false), state);
    // Drops the note-ons, so that whatever arrives from here on comes from the removal alone.
    destination.received.clear();

    source.removeConnection(&cable, state);
    cable.markFinished();

    EXPECT_EQ(noteOffKeys(destination), (std::vector<int>{60, 60, 64}));
    EXPECT_FALSE(source.outlet->isConnected());
    EXPECT_TRUE(cable.isFinished());
    EXPECT_TRUE(cable.getHeldNotes()->isEmpty());
}

TEST_F(RuntimeConnectionsTest, ANoteOffReleasesItsNoteAndAnUncoupledNoteIsNeverCounted)
{
    auto& cable = wiring.connect(source, destination, 2, 1);
    wiring.install();

    source.outlet->send(engine.factory.makeNoteOn(60, 100, 1, false), state);
    // A note-on with velocity 0 still counts as a held note, which is why 62 is the key left over
    // at the end. Key 60 is released by its note-off, and key 67 is sent as uncoupled, with true
    // as the last argument, so it never enters the count.
    source.outlet->send(engine.factory.makeNoteOn(62, 0, 1, false), state);
    source.outlet->send(engine.factory.makeNoteOff(60, 64, 1, false), state);
    source.outlet->send(engine.factory.makeNoteOn(67, 100, 1, true), state);
    destination.received.clear();

    source.removeConnection(&cable, state);

    EXPECT_EQ(noteOffKeys(destination), (std::vector<int>{62}));
}

TEST_F(RuntimeConnectionsTest, RemovingADataCableSendsNothing)
{
    auto& cable = wiring.connect(source, destination, 0, 0);
    wiring.install();
    source.outlet->send(engine.factory.makeNoteOn(60, 100, 1, false), state);
    destination.received.clear();

    EXPECT_EQ(cable.getHeldNotes(), nullptr);
    source.removeConnection(&cable, state);

    EXPECT_TRUE(destination.received.empty());
    EXPECT_FALSE(source.outlet->isConnected());
}

TEST_F(RuntimeConnectionsTest, ClearingHeldNotesForgetsThemWithoutNoteOffs)
{
    auto& cable = wiring.connect(source, destination, 2, 1);
    wiring.install();
    source.outlet->send(engine.factory.makeNoteOn(60, 100, 1, false), state);
    destination.received.clear();

    // Empties the count through the outlet while the cable is still connected, so the removal that
    // follows finds no note to end.
    source.outlet->clearHeldNotes();
    source.removeConnection(&cable, state);

    EXPECT_TRUE(destination.received.empty());
}

TEST_F(RuntimeConnectionsTest, RemovingOneConnectionKeepsTheOthersOfTheOutlet)
{
    Probe other(engine, 3);
    // The connections are made in the order other, inlet 1, inlet 0. Taking out the middle one
    // must close the gap without reordering, so index 1 is then the cable to inlet 0.
    wiring.connect(source, other, 0);
    auto& removed = wiring.connect(source, destination, 1);
    wiring.connect(source, destination, 0);
    wiring.install();

    source.removeConnection(&removed, state);

    ASSERT_EQ(source.outlet->getNumConnections(), 2);
    EXPECT_EQ(source.outlet->getConnection(0)->getDestination(), &other);
    EXPECT_EQ(source.outlet->getConnection(1)->getCable().getInlet(), 0);
}

TEST_F(RuntimeConnectionsTest, ACableWhoseNoteOffsFindNoPoolMemoryStillLeavesItsOutlet)
{
    auto& cable = wiring.connect(source, destination, 2, 1);
    wiring.install();
    source.outlet->send(engine.factory.makeNoteOn(60, 100, 1, false), state);
    destination.received.clear();

    // The pool is used up only after the note-on has been made and sent, since making it needs
    // pool memory too.
    ExhaustedPool exhausted(engine.pool);
    // Values of a note-off's size may still find room beside the note-on that was made: take it too.
    try
    {
        // Has no end condition: the allocation error caught below is the way out.
        for (;;)
            engine.factory.makeNoteOff(0, 0, 1, false);
    }
    catch (const rt::AllocError&)
    {
    }

    // The removal needs a new note-off for key 60 and gets no memory, so it throws. The connection
    // has left the outlet all the same.
    EXPECT_THROW(source.removeConnection(&cable, state), rt::AllocError);
    EXPECT_FALSE(source.outlet->isConnected());
    EXPECT_TRUE(destination.received.empty());
    EXPECT_FALSE(cable.getHeldNotes()->isEmpty()); // the unsent note stays counted
}

TEST_F(RuntimeConnectionsTest, AfterOneOfTwoDataCablesIsRemovedOnlyTheOtherReceives)
{
    Probe other(engine, 3);
    auto& removed = wiring.connect(source, other, 0);
    wiring.connect(source, destination, 1);
    wiring.install();

    source.removeConnection(&removed, state);
    source.outlet->send(engine.factory.makeInt(7), state);

    EXPECT_TRUE(other.received.empty());
    ASSERT_EQ(destination.received.size(), 1u);
    EXPECT_EQ(destination.received[0].inlet, 1);
}

TEST_F(RuntimeConnectionsTest, EachMidiCableOfAFanOutCountsItsOwnNotesAsCablesLeaveUntilOneIsLeft)
{
    auto& first = wiring.connect(source, destination, 0, 1);
    auto& middle = wiring.connect(source, destination, 1, 1);
    auto& last = wiring.connect(source, destination, 2, 1);
    wiring.install();

    const auto sendNoteOn = [this](int key)
    {
        // The inlets are returned in order of arrival, which shows both which cables are still
        // connected and the order in which the outlet serves them.
        destination.received.clear();
        source.outlet->send(engine.factory.makeNoteOn(key, 100, 1, false), state);
        std::vector<int> inlets;
        for (auto& arrival : destination.received)
            inlets.push_back(arrival.inlet);
        return inlets;
    };
    const auto removeAndCollect = [this](Connection& cable)
    {
        // Clears first, so the pairs returned are the note-offs of this one removal, each with the
        // inlet of the cable it came through.
        destination.received.clear();
        source.removeConnection(&cable, state);
        std::vector<std::pair<int, int>> offs; // inlet, key
        for (auto& arrival : destination.received)
            if (auto* off = vm::objectCast<vm::NoteOffObj>(arrival.value))
                offs.emplace_back(arrival.inlet, off->getKey());
        return offs;
    };

    EXPECT_EQ(sendNoteOn(60), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sendNoteOn(64), (std::vector<int>{0, 1, 2}));

    // Each cable owes only what it carried itself. The middle one leaves after 60 and 64; the
    // first stays for 67 as well; the last also carries 71, sent when it was the single cable
    // left, and must still remember the three keys from before.
    EXPECT_EQ(removeAndCollect(middle), (std::vector<std::pair<int, int>>{{1, 60}, {1, 64}}));
    EXPECT_EQ(sendNoteOn(67), (std::vector<int>{0, 2}));

    EXPECT_EQ(removeAndCollect(first), (std::vector<std::pair<int, int>>{{0, 60}, {0, 64}, {0, 67}}));
    ASSERT_EQ(source.outlet->getNumConnections(), 1);
    // The outlet holds the very object that connect() returned, so shrinking to one cable has not
    // replaced it, and its count carries on.
    EXPECT_EQ(source.outlet->getConnection(0), &last);
    EXPECT_EQ(sendNoteOn(71), (std::vector<int>{2}));

    EXPECT_EQ(removeAndCollect(last), (std::vector<std::pair<int, int>>{{2, 60}, {2, 64}, {2, 67}, {2, 71}}));
    EXPECT_FALSE(source.outlet->isConnected());
}

TEST_F(RuntimeConnectionsTest, OnlyCoupledNoteOnsAndNoteOffsChangeTheNotesThatAMidiCableHolds)
{
    auto& f = engine.factory;
    struct Step
    {
        const char* name;
        const vm::Object* value;
        int held; // of key 60 on channel 1, after the step
    };
    // The steps build on one another, so their order matters. Key 60 rises to 1, stays there
    // through the uncoupled note-on and the values that merely carry the number 60, rises to 2,
    // ignores the uncoupled note-off, and falls to 0 with two coupled ones. The values are made
    // once and sent again in each pass below.
    const Step steps[] = {
        {"note-on", f.makeNoteOn(60, 100, 1, false), 1},
        {"uncoupled note-on", f.makeNoteOn(60, 100, 1, true), 1},
        {"poly pressure", f.makePolyPressure(60, 50, 1), 1},
        {"controller", f.makeCc(60, 1, 1), 1},
        {"integer", f.makeInt(60), 1},
        {"second note-on", f.makeNoteOn(60, 90, 1, false), 2},
        {"uncoupled note-off", f.makeNoteOff(60, 0, 1, true), 2},
        {"note-off", f.makeNoteOff(60, 0, 1, false), 1},
        {"last note-off", f.makeNoteOff(60, 64, 1, false), 0},
    };

    // A single cable and a fan-out of three must give the same counts.
    for (int fan : {1, 3})
    {
        SCOPED_TRACE(testing::Message() << fan << " cables");
        Wiring cables;
        std::vector<Connection*> connections;
        for (int inlet = 0; inlet < fan; ++inlet)
            connections.push_back(&cables.connect(source, destination, inlet, 1));
        cables.install();

        for (const auto& step : steps)
        {
            SCOPED_TRACE(step.name);
            destination.received.clear();
            source.outlet->send(step.value, state);
            // Every value is delivered once per cable, whether or not it changes the held notes.
            EXPECT_EQ(destination.received.size(), static_cast<size_t>(fan));
            for (auto* connection : connections)
                EXPECT_EQ(connection->getHeldNotes()->count(60, 1), step.held);
        }
        // The connections come from this pass's own Wiring, while the source lives on into the
        // next pass, so they are detached before that Wiring goes out of scope.
        source.installConnections({});
    }
}
