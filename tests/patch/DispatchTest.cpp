/*
 * Sends values from operator outlets and checks which inlets they reach, in what order, and what
 * the call state's depth and call count hold during and after the send. Probes record what
 * arrives; a test wires them, installs the connections, sends, then compares the records with the
 * state and the console. Installing hands the cables to the outlets, so it follows the last
 * connect(). The tick tests run two equal operator lists, one by runTicks() and one by runTick()
 * on each operator, and expect equal results. Further tests cover numbers the outlet makes itself:
 * which objects are shared, how they are collected, and what a full pool does.
 */
#include "DataflowFixture.h"

#include "patch/dataflow/DataflowErrors.h"
#include "values/heap/MidiObjects.h"
#include "values/types/TypeMatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace dataflowtest;

namespace
{

// googletest builds a new fixture for each test, so the heap, the console and the call count start
// afresh. The probes are locals of the test bodies and need the engine in their constructors,
// which is why it sits here and outlives them.
struct DispatchTest : ::testing::Test
{
    Engine engine;
    Wiring wiring;
    // Used for a whole test unless it makes a tick state of its own, so calls add up over
    // successive sends, while depth is expected back at its starting value after each one.
    dataflow::CallState state = Engine::tickState();
};

} // namespace

TEST_F(DispatchTest, AValueSentFromAnOutletReachesEveryInletWiredToItWithinTheSameCall)
{
    Probe source(engine, 1), first(engine, 2), second(engine, 3);
    wiring.connect(source, first, 0);
    wiring.connect(source, second, 0);
    // second gets two cables, one per inlet. Cables deliver in the order of these connect() calls,
    // so its records are inlet 0 and then inlet 1.
    wiring.connect(source, second, 1);
    wiring.install();

    const auto* value = engine.factory.makeInt(42);
    EXPECT_TRUE(source.outlet->send(value, state));

    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0].value, value);
    ASSERT_EQ(second.received.size(), 2u);
    EXPECT_EQ(second.received[0].inlet, 0);
    EXPECT_EQ(second.received[1].inlet, 1);
    // The call count goes up once per send, not once per cable: three deliveries, one call.
    EXPECT_EQ(state.calls, 1);
    EXPECT_EQ(state.depth, 0);
    EXPECT_TRUE(source.isAnyOutletConnected());
}

// A receiver refuses by returning false. For data that ends the walk over the cables and makes
// send() return false; for MIDI the walk goes on and send() returns true even though b still
// refuses.
TEST_F(DispatchTest, ADataValueRefusedByTheSecondOfThreeReceiversStopsThereWhileMidiReachesAllThree)
{
    Probe source(engine, 1), a(engine, 2), b(engine, 3), c(engine, 4);
    wiring.connect(source, a, 0);
    wiring.connect(source, b, 0);
    wiring.connect(source, c, 0);
    wiring.install();
    b.refuses = true;

    EXPECT_FALSE(source.outlet->send(engine.factory.makeInt(7), state));
    EXPECT_EQ(a.received.size(), 1u);
    EXPECT_EQ(b.received.size(), 1u);
    EXPECT_TRUE(c.received.empty());

    EXPECT_TRUE(source.outlet->send(engine.factory.makeNoteOn(60, 100, 1, false), state));
    // The counts add up over both sends: a and b took the integer and the note-on, c the note-on
    // alone.
    EXPECT_EQ(a.received.size(), 2u);
    EXPECT_EQ(b.received.size(), 2u);
    EXPECT_EQ(c.received.size(), 1u);
}

// With no cable there is nobody to refuse, so the result is true. A forwarding probe at the end of
// a chain relies on this: its own send to nowhere must not look like a refusal.
TEST_F(DispatchTest, SendingOnAnUnconnectedOutletSucceedsAndCountsNoCall)
{
    Probe source(engine, 1);
    EXPECT_FALSE(source.outlet->isConnected());
    EXPECT_TRUE(source.outlet->send(engine.factory.makeInt(1), state));
    EXPECT_EQ(state.calls, 0);
}

TEST_F(DispatchTest, The257thNestedReceiveFailsWithTheRecursionErrorAndTheDepthUnwinds)
{
    std::vector<std::unique_ptr<Probe>> chain;
    // chain[0] just sends, so chain[k] takes receive number k. With a limit of 256 nested
    // receives, 258 probes are the fewest that go one past it.
    for (int id = 1; id <= 258; ++id)
    {
        chain.push_back(std::make_unique<Probe>(engine, id));
        chain.back()->forwards = true;
    }
    // Stops one short of the end: the last probe has no successor and its outlet stays
    // unconnected.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        wiring.connect(*chain[i], *chain[i + 1], 0);
    wiring.install();

    // The failure at the deep end comes back as false through all the forwarding probes, because
    // doReceive() returns what its own send returned.
    EXPECT_FALSE(chain[0]->outlet->send(engine.factory.makeInt(1), state));

    // chain[1] takes the first receive, chain[256] the 256th; chain[257] would be the 257th.
    EXPECT_EQ(chain[256]->received.size(), 1u);
    EXPECT_TRUE(chain[257]->received.empty());
    // The depth error belongs to the operator that would have received, not to the one that sent.
    // The call count error is the other way round and marks the sender.
    EXPECT_TRUE(chain[257]->hasError());
    EXPECT_FALSE(chain[256]->hasError());
    EXPECT_EQ(state.depth, 0);

    // Reading also empties the console. Tests that go through several rounds on one engine depend
    // on that to see just the messages of the current round.
    const auto messages = engine.console.readAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second, "call recursion depth exceeded");
    EXPECT_EQ(messages[0].first, chain[257]->getSerial());
}

namespace
{

/** Forwarding probes from id `firstId` on, each wired to the next, passing values on one way. */
std::vector<std::unique_ptr<Probe>> chainOf(Engine& engine, Wiring& wiring, int length, int firstId,
                                            Probe::Passing passing)
{
    // Makes the cables but does not install them, so that a caller can add more to the same
    // wiring, such as a common source, before its single install().
    std::vector<std::unique_ptr<Probe>> chain;
    for (int i = 0; i < length; ++i)
    {
        chain.push_back(std::make_unique<Probe>(engine, firstId + i));
        chain.back()->forwards = true;
        chain.back()->passing = passing;
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        wiring.connect(*chain[i], *chain[i + 1], 0);
    return chain;
}

// The order matters to the mixed chain test, which picks entries by index. The first two pass on
// the object they were given, so they suit MIDI as well; the last two send a new number in its
// place.
const std::pair<Probe::Passing, const char*> passings[] = {
    {Probe::Passing::send, "send"},
    {Probe::Passing::sendLast, "sendLast"},
    {Probe::Passing::sendIntLast, "sendIntLast"},
    {Probe::Passing::sendFloatLast, "sendFloatLast"},
};

} // namespace

// Runs the same 258-probe chain once for each way of passing on. The last-step forms must look no
// different from a plain send: equal depths inside the receives, the same receive refused, the
// same count and the same message.
TEST_F(DispatchTest, EveryWayOfPassingAValueOnCountsEachReceiveOneDeeperAndStopsAtTheSameOne)
{
    for (const auto& [passing, name] : passings)
    {
        // A wiring for this round alone. A shared one would keep the earlier round's cables, and
        // install() would go on to call operators that were destroyed with that round's chain.
        Wiring chainWiring;
        // The first ids are 1000, 2000, 3000 and 4000, so the ids of one round do not overlap
        // those of another.
        auto chain = chainOf(engine, chainWiring, 258, 1000 * (static_cast<int>(passing) + 1), passing);
        chainWiring.install();
        // A new state too, because the exact call count is checked below and must not include
        // earlier rounds.
        dataflow::CallState tick = Engine::tickState();

        EXPECT_FALSE(chain[0]->outlet->send(engine.factory.makeInt(1), tick)) << name;

        for (int k = 1; k <= 256; ++k)
        {
            ASSERT_EQ(chain[static_cast<size_t>(k)]->received.size(), 1u) << name << " at " << k;
            EXPECT_EQ(chain[static_cast<size_t>(k)]->received[0].depth, k) << name;
        }
        EXPECT_TRUE(chain[257]->received.empty()) << name;
        EXPECT_TRUE(chain[257]->hasError()) << name;
        EXPECT_EQ(tick.depth, 0) << name;
        // One call for the send from outside and one from each of the 256 probes that received:
        // 257. The last of them is counted although the receive it led to was refused.
        EXPECT_EQ(tick.calls, 257) << name;

        const auto messages = engine.console.readAll();
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_EQ(messages[0].second, "call recursion depth exceeded") << name;
        EXPECT_EQ(messages[0].first, chain[257]->getSerial()) << name;
    }
}

TEST_F(DispatchTest, WhatTheSenderOfAChainOfLastSendsDoesNextStartsFromItsOwnDepth)
{
    // Two chains that pass values on as their last step, fed by one outlet with two cables, then
    // again: every receive sees the depth of its place in its own chain, and each send ends at 0.
    Probe source(engine, 1);
    // Each chain has three probes, with ids 10 to 12 and 20 to 22. The source feeds upper first,
    // so lower starts right after a chain that went three deep, and must still begin at depth 1.
    auto upper = chainOf(engine, wiring, 3, 10, Probe::Passing::sendLast);
    auto lower = chainOf(engine, wiring, 3, 20, Probe::Passing::sendIntLast);
    wiring.connect(source, *upper[0], 0);
    wiring.connect(source, *lower[0], 0);
    wiring.install();

    for (const auto* value : {static_cast<const vm::Object*>(engine.factory.makeInt(5)),
                              static_cast<const vm::Object*>(engine.factory.makeNoteOn(60, 100, 1, false))})
    {
        // Cleared between values, so that size 1 and element 0 below speak of the current send.
        for (auto& probe : upper)
            probe->received.clear();
        for (auto& probe : lower)
            probe->received.clear();

        EXPECT_TRUE(source.outlet->send(value, state));
        EXPECT_EQ(state.depth, 0);
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_EQ(upper[static_cast<size_t>(k)]->received.size(), 1u);
            ASSERT_EQ(lower[static_cast<size_t>(k)]->received.size(), 1u);
            EXPECT_EQ(upper[static_cast<size_t>(k)]->received[0].depth, k + 1);
            EXPECT_EQ(lower[static_cast<size_t>(k)]->received[0].depth, k + 1);
        }
        // Checked for upper alone: lower passes on integers built from its probes' ids, so past
        // its first probe the sent object is gone.
        EXPECT_EQ(upper[2]->received[0].value, value) << "the value itself went along";
    }

    // A receive from outside puts the depth back too, as it does on any receive.
    state.depth = 7;
    EXPECT_TRUE(upper[0]->receive(0, engine.factory.makeInt(9), state));
    // Starting from 7, the three probes see depths 8, 9 and 10. back() is used because the
    // arrivals of the loop above are still in the list.
    EXPECT_EQ(upper[2]->received.back().depth, 10);
    EXPECT_EQ(state.depth, 7);
}

TEST_F(DispatchTest, AnExceptionAtTheEndOfAChainOfLastSendsLeavesTheDepthAsTheChainFoundIt)
{
    auto chain = chainOf(engine, wiring, 4, 1, Probe::Passing::sendLast);
    // A probe records its arrival before it throws, so the depth inside the throwing receive can
    // still be read afterwards.
    chain[3]->throws = true;
    wiring.install();

    EXPECT_THROW(chain[0]->outlet->send(engine.factory.makeInt(1), state), rt::AllocError);
    EXPECT_EQ(chain[3]->received.at(0).depth, 3);
    EXPECT_EQ(state.depth, 0);

    state.depth = 4;
    // Enters the chain at its second probe from depth 4, so the throw comes three receives deeper,
    // at 7. The depth must return to the 4 it started from and not to zero.
    EXPECT_THROW(chain[1]->receive(0, engine.factory.makeInt(2), state), rt::AllocError);
    EXPECT_EQ(state.depth, 4);
}

TEST_F(DispatchTest, AChainThatMixesEveryWayOfPassingOnAndBranchesCountsEachReceiveByItsNesting)
{
    // 258 probes passing values on every way in turn; every third also feeds a side sink, before
    // the next probe or after it. A side sink after the next probe takes its value only once the
    // rest of the chain has returned, and must still see the depth of its own place.
    auto chain = chainOf(engine, wiring, 1, 1, Probe::Passing::send);
    // Null where a probe has no side sink. Sinks exist at indexes 0, 3, 6 and so on up to 255, and
    // the slots line up with those of chain.
    std::vector<std::unique_ptr<Probe>> sides(258);
    // Even indexes have the side sink wired before the next probe, odd ones after it. Of the fed
    // probes, 0 and 6 feed their sink first, 3 and 9 last.
    const auto sideFirst = [](size_t k) { return k % 2 == 0; };
    for (size_t k = 1; k < 258; ++k)
    {
        chain.push_back(std::make_unique<Probe>(engine, static_cast<int>(k) + 1));
        chain.back()->forwards = true;
        auto& previous = *chain[k - 1];
        const bool fed = (k - 1) % 3 == 0;
        if (fed)
            sides[k - 1] = std::make_unique<Probe>(engine, 1000 + static_cast<int>(k));
        // The order of connect() calls is the order of delivery, so the next probe's cable has to
        // be made between these two conditions.
        if (fed && sideFirst(k - 1))
            wiring.connect(previous, *sides[k - 1], 0);
        wiring.connect(previous, *chain[k], 0);
        if (fed && !sideFirst(k - 1))
            wiring.connect(previous, *sides[k - 1], 0);
    }
    wiring.install();

    struct Case
    {
        const char* name;
        bool midi;
        // The probe whose outlet the value leaves. Past the first dispatch every probe it reached is
        // active, and its receives take the unchecked way.
        size_t from;
    };
    const Case cases[] = {{"data through every form", false, 0},
                          {"data again, short of the limit", false, 2},
                          {"MIDI through send and sendLast", true, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (size_t k = 0; k < chain.size(); ++k)
        {
            chain[k]->received.clear();
            // Data goes through the four forms in turn by index. MIDI alternates between the first
            // two, since the number forms would replace the note-on by a data value halfway.
            chain[k]->passing = c.midi ? passings[k % 2].first : passings[k % 4].first;
            if (sides[k])
                sides[k]->received.clear();
        }
        const auto* value = c.midi
                                ? static_cast<const vm::Object*>(engine.factory.makeNoteOn(60, 100, 1, false))
                                : engine.factory.makeInt(5);
        // Fed from the first probe, the last one would take the 257th nested receive.
        const bool refused = chain.size() - 1 - c.from > 256;

        // For data the refused receive makes the whole send false. A MIDI send from the first
        // probe runs into the same depth limit but still returns true, as it does for any refusing
        // receiver.
        EXPECT_EQ(chain[c.from]->outlet->send(value, state), c.midi || !refused);
        EXPECT_EQ(state.depth, 0);

        for (size_t k = c.from + 1; k < chain.size(); ++k)
        {
            // Depth depends on the distance from the sending probe, not on the place in the chain.
            // From probe 0, probe 257 would be at 257 and gets nothing; from probe 2 it is at 255
            // and is reached.
            const int nesting = static_cast<int>(k - c.from);
            if (nesting > 256)
            {
                EXPECT_TRUE(chain[k]->received.empty()) << k;
                continue;
            }
            ASSERT_EQ(chain[k]->received.size(), 1u) << k;
            EXPECT_EQ(chain[k]->received[0].depth, nesting) << k;
        }
        for (size_t k = c.from; k < sides.size(); ++k)
        {
            if (!sides[k])
                continue;
            // A refused data value stops at the refusing cable, and so at every outlet it passed.
            const bool reached = c.midi || !refused || sideFirst(k);
            ASSERT_EQ(sides[k]->received.size(), reached ? 1u : 0u) << k;
            if (reached)
            {
                // A sink sits at the same depth as the next probe on the same outlet: sink 3, fed
                // from probe 0, sees 4, even though far deeper receives have come and gone before
                // it.
                EXPECT_EQ(sides[k]->received[0].depth, static_cast<int>(k - c.from) + 1) << k;
            }
        }
        const auto texts = engine.consoleTexts();
        EXPECT_EQ(texts, refused ? std::vector<std::string>{"call recursion depth exceeded"}
                                 : std::vector<std::string>{});
    }
    EXPECT_TRUE(chain[257]->hasError());
    EXPECT_FALSE(chain[256]->hasError());
}

TEST_F(DispatchTest, TheCallAfterTwoMillionInOneTickFailsWithTheCallCountError)
{
    Probe source(engine, 1), sink(engine, 2);
    wiring.connect(source, sink, 0);
    wiring.install();

    const auto* value = engine.factory.makeInt(3);
    bool allSent = true;
    // The count starts at 0 and the loop uses up exactly the limit, so the send after it is the
    // first one over. The send stands left of && so that it runs even after an earlier one failed.
    for (int i = 0; i < dataflow::CallState::defaultCallLimit; ++i)
        allSent = source.outlet->send(value, state) && allSent;

    EXPECT_TRUE(allSent);
    EXPECT_TRUE(engine.consoleTexts().empty());
    sink.received.clear();

    EXPECT_FALSE(source.outlet->send(value, state));
    EXPECT_TRUE(sink.received.empty());
    EXPECT_TRUE(source.hasError());
    EXPECT_EQ(engine.consoleTexts(), std::vector<std::string>{"call count exceeded"});

    // The count lives in the call state and not in the outlet, so the sender that has just failed
    // can send again as soon as it is given the state of a new tick.
    auto nextTick = Engine::tickState();
    EXPECT_TRUE(source.outlet->send(value, nextTick));
    EXPECT_EQ(sink.received.size(), 1u);
}

TEST_F(DispatchTest, InstallingConnectionsReplacesTheListAndAnOutletWithoutAnEntryIsEmptied)
{
    Probe source(engine, 1), a(engine, 2), b(engine, 3);
    // Built by hand instead of through Wiring, so that the lists below can choose their own order.
    // The id holds source id, outlet, destination id, inlet and kind.
    Connection toA(patch::CableId(1, 0, 2, 0, 0), &source, &a);
    Connection toB(patch::CableId(1, 0, 3, 0, 0), &source, &b);

    source.installConnections({{0, {&toB, &toA}}});
    EXPECT_EQ(source.outlet->getConnection(0), &toB);
    EXPECT_EQ(source.outlet->getConnection(1), &toA);

    // The same list once more: the outlet must still hold two cables and not four.
    source.installConnections({{0, {&toB, &toA}}});
    EXPECT_EQ(source.outlet->getNumConnections(), 2);

    // The map has no entry for outlet 0. That means no cables, not leave as it is.
    source.installConnections({});
    EXPECT_FALSE(source.outlet->isConnected());
    EXPECT_FALSE(source.isAnyOutletConnected());
}

namespace
{
/** Holds its first outlet as a member and makes its second; passes every value on from the first. */
class HoldingProbe : public Operator
{
public:
    // The base class is complete before held is made, so held can take this as its owner. The
    // outlets are then registered in the order of their indexes, 0 for held and 1 for made, as
    // getOutlet() reports them in the test.
    HoldingProbe(Engine& engine, int id)
        : Operator(id, id, 1, nullptr, engine.common), held(engine.common.factory, this, 0)
    {
        addHeldOutlet(held);
        made = createOutlet(1);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState& state) override
    {
        // The send is the last thing this receive does, which is the condition for using a
        // last-step form.
        return held.sendLast(value, state);
    }

    Outlet held;
    Outlet* made = nullptr;
};
} // namespace

TEST_F(DispatchTest, AnOutletHeldByItsOperatorIsListedWiredSentFromAndEmptiedLikeOneItMade)
{
    Probe a(engine, 2), b(engine, 3), c(engine, 4);
    HoldingProbe source(engine, 1);
    Connection toA(patch::CableId(1, 0, 2, 0, 0), &source, &a);
    Connection toB(patch::CableId(1, 0, 3, 1, 0), &source, &b);
    Connection toC(patch::CableId(1, 1, 4, 2, 0), &source, &c);

    ASSERT_EQ(source.getNumOutlets(), 2);
    EXPECT_EQ(source.getOutlet(0), &source.held);
    EXPECT_EQ(source.getOutlet(1), source.made);

    // Outlet 0 feeds a and b, outlet 1 feeds c. The destination inlets 0, 1 and 2 differ so that a
    // mixed-up cable would show in the records.
    source.installConnections({{0, {&toA, &toB}}, {1, {&toC}}});
    EXPECT_EQ(source.held.getConnection(1), &toB);
    EXPECT_TRUE(source.isAnyOutletConnected());

    const auto* value = engine.factory.makeInt(7);
    // Goes in through the operator's own receive and leaves by the held outlet; the next line
    // sends from the made outlet directly. Both have to reach their sinks.
    EXPECT_TRUE(source.receive(0, value, state));
    EXPECT_TRUE(source.made->send(value, state));
    ASSERT_EQ(a.received.size(), 1u);
    ASSERT_EQ(b.received.size(), 1u);
    ASSERT_EQ(c.received.size(), 1u);
    EXPECT_EQ(b.received[0].inlet, 1);
    EXPECT_EQ(c.received[0].inlet, 2);

    // Cleaning the run state must drop the connections of both kinds of outlet, the held one
    // included.
    source.cleanRunState();
    EXPECT_FALSE(source.held.isConnected());
    EXPECT_FALSE(source.made->isConnected());
}

TEST_F(DispatchTest, TheErrorTableHoldsFifteenFixedTexts)
{
    EXPECT_STREQ(dataflow::errorText(0), "array is not homogeneous");
    EXPECT_STREQ(dataflow::errorText(dataflow::Error::missingArgument), "missing argument");
    EXPECT_STREQ(dataflow::errorText(7), "call recursion depth exceeded");
    EXPECT_STREQ(dataflow::errorText(8), "call count exceeded");
    EXPECT_STREQ(dataflow::errorText(14), "unexpected token type");
    // Valid indexes run from 0 to 14. One past either end gives an empty string and not a null
    // pointer, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(dataflow::errorText(15), "");
    EXPECT_STREQ(dataflow::errorText(-1), "");
}

TEST_F(DispatchTest, AnUnchangedCableWhoseDestinationWasReCreatedDeliversToTheNewOperatorOnceInstalledAgain)
{
    // old and recreated share id 2, so the cable's id stays correct when its destination object is
    // exchanged.
    Probe source(engine, 1), old(engine, 2), recreated(engine, 2);
    Connection cable(patch::CableId(1, 0, 2, 3, 0), &source, &old);
    source.installConnections({{0, {&cable}}});

    // The cable is first pointed at the new operator and then installed again, as the outlet may
    // be relied on to follow the change only after both steps.
    cable.setOperators(&source, &recreated);
    source.installConnections({{0, {&cable}}});
    source.outlet->send(engine.factory.makeInt(5), state);

    EXPECT_TRUE(old.received.empty());
    ASSERT_EQ(recreated.received.size(), 1u);
    EXPECT_EQ(recreated.received[0].inlet, 3);
}

TEST_F(DispatchTest, AListThatTheFullPoolCannotHoldWholeIsLeftEmpty)
{
    Probe source(engine, 1), a(engine, 2), b(engine, 3);
    Connection toA(patch::CableId(1, 0, 2, 0, 0), &source, &a);
    Connection toB(patch::CableId(1, 0, 3, 0, 0), &source, &b);

    // Fill the pool, then free the smallest block again: room for one list node only.
    ExhaustedPool exhausted(engine.pool);
    // Blocks were taken from large to small, so the last one taken is the smallest. The first
    // cable finds room, the second does not, and the outlet must then hold neither instead of a
    // list with toA alone.
    exhausted.freeSmallest();

    EXPECT_THROW(source.installConnections({{0, {&toA, &toB}}}), rt::AllocError);
    EXPECT_FALSE(source.outlet->isConnected());
}

namespace
{
/** Counts its ticks; idle before the sample it is told. */
struct IdleTicker : Operator
{
    explicit IdleTicker(Engine& engine, int id = 9) : Operator(id, id, 1, nullptr, engine.common) {}

    // Notes the sample and the count before it may throw, so a throwing tick is on record too. Its
    // sends are added after the throw and so are not counted for such a tick.
    void onTick(dataflow::CallState& state) override
    {
        ticked.push_back(state.sampleOffset);
        callsSeen.push_back(state.calls);
        if (throws)
            throw rt::AllocError();
        // Each of its sends would count a call.
        state.calls += sendsPerTick;
    }
    void idleUntil(int sample) { setIdleUntil(sample); }

    std::vector<int> ticked;
    // The call count as each tick found it.
    std::vector<int> callsSeen;
    int sendsPerTick = 0;
    bool throws = false;
};
} // namespace

TEST_F(DispatchTest, TicksBeforeAnOperatorsIdleMarkSkipItButStillCountACall)
{
    IdleTicker ticker(engine);
    // Puts the sample into the given state and runs one tick through runTick(), which decides
    // whether onTick() is reached.
    auto tickAt = [&](int sample, dataflow::CallState& tick)
    {
        tick.sampleOffset = sample;
        ticker.runTick(tick);
    };

    tickAt(0, state);
    ticker.idleUntil(100);
    tickAt(50, state);
    tickAt(99, state);
    tickAt(100, state);
    tickAt(300, state);

    // The mark is the first sample that runs again: with 100 set, the ticks at 50 and 99 are
    // skipped and the one at 100 is not. All five ticks count, skipped or not.
    EXPECT_EQ(ticker.ticked, (std::vector<int>{0, 100, 300}));
    EXPECT_EQ(state.calls, 5);

    // Past the call limit an idle operator raises the error as any other.
    auto full = Engine::tickState();
    // Sample 0 lies before the mark of 100, so the operator is idle here, and its call is the
    // first one over the limit.
    full.calls = full.callLimit;
    tickAt(0, full);
    EXPECT_TRUE(ticker.hasError());
    EXPECT_EQ(engine.consoleTexts(), std::vector<std::string>{"call count exceeded"});
}

namespace
{
/** Two equal lists of tickers, one to walk at once and one to tick in turn, each with a tick state
    at sample 50 that has `room` calls left. */
struct TwinTicks
{
    // setUp runs twice for an index, once per list, and must treat both operators alike, or the
    // lists stop being comparable. Ids start at 1 in both lists, so that error messages from them
    // can be compared directly.
    template <typename SetUp>
    TwinTicks(Engine& engine, int count, int room, SetUp&& setUp)
    {
        for (auto* list : {&walked, &each})
            for (int i = 0; i < count; ++i)
            {
                list->push_back(std::make_unique<IdleTicker>(engine, i + 1));
                setUp(*list->back(), i);
            }
        for (auto& op : walked)
            walkList.push_back(op.get());
        walkState.sampleOffset = eachState.sampleOffset = 50;
        // Leaves exactly room calls before the limit: with room 1 the first operator's call still
        // fits and the second one's does not.
        walkState.calls = eachState.calls = walkState.callLimit - room;
    }

    // Takes the list as a begin and an end pointer, the end being one past the last operator.
    void walk() { Operator::runTicks(walkList.data(), walkList.data() + walkList.size(), walkState); }

    // The tests unpack this struct with a structured binding, which goes by declaration order.
    // Adding, removing or moving a member here means changing those bindings as well.
    std::vector<std::unique_ptr<IdleTicker>> walked, each;
    std::vector<Operator*> walkList;
    dataflow::CallState walkState = Engine::tickState(), eachState = Engine::tickState();
};
} // namespace

TEST(DispatchTicks, AListTickedInOneWalkCountsSkipsAndFailsAsTickingEachInTurnDoes)
{
    // Idle and busy operators mixed, busy ones sending: with room for every call, for none, and
    // with the limit reached among idle ones, after a busy one's sends, or at the very end.
    constexpr int count = 12;
    const bool idle[count] = {true, true, false, true, true, true, false, false, true, true, true, true};
    // Twelve ticks and the three sends of operator 2 make 15 calls. Room 14 therefore runs out at
    // the last operator, room 7 at idle operator 4, whose call is the eighth, and room 4 at
    // operator 3, just after the sends took the count from 3 to 6.
    for (const int room : {1000, 0, 1, 2, 4, 7, 12, 13, 14})
    {
        Engine engine;
        TwinTicks twins(engine, count, room,
                        [&](IdleTicker& op, int i)
                        {
                            // Both states tick at sample 50, so a mark of 100 makes the operator
                            // idle and a mark of 0 makes it busy.
                            op.idleUntil(idle[i] ? 100 : 0);
                            op.sendsPerTick = i == 2 ? 3 : 0;
                        });
        auto& [walked, each, list, walkState, eachState] = twins;
        twins.walk();
        // Both lists report to the same console. It has to be read here, before the second list
        // ticks, or the messages of the two runs would be mixed.
        const auto walkMessages = engine.console.readAll();
        for (auto& op : each)
            op->runTick(eachState);

        EXPECT_EQ(walkState.calls, eachState.calls) << "room " << room;
        // The same operators (ids and serials alike in both lists) report the error, in the same order.
        EXPECT_EQ(walkMessages, engine.console.readAll()) << "room " << room;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(walked[i]->ticked, each[i]->ticked) << "room " << room << ", operator " << i;
            EXPECT_EQ(walked[i]->callsSeen, each[i]->callsSeen) << "room " << room << ", operator " << i;
            EXPECT_EQ(walked[i]->hasError(), each[i]->hasError()) << "room " << room << ", operator " << i;
        }
    }
}

TEST(DispatchTicks, ATickThatThrowsLeavesTheCountAsTickingEachInTurnUpToItAndTicksNothingAfter)
{
    // The thrower is busy, after idle ones whose calls are still to be counted, or first of all;
    // with room for every call, or with its own call the last within the limit.
    struct Case
    {
        int thrower;
        int room;
    };
    constexpr int count = 8;
    const bool idle[count] = {true, true, false, true, true, false, true, true};
    // Operator 5's own call is the sixth, so room 6 makes it the last that fits; room 1 does the
    // same for operator 0. In the other cases the limit is out of reach.
    for (const auto [thrower, room] : {Case{2, 1000}, Case{5, 1000}, Case{5, 6}, Case{0, 1000}, Case{0, 1}})
    {
        SCOPED_TRACE(testing::Message() << "thrower " << thrower << ", room " << room);
        Engine engine;
        // thrower is a structured binding, which C++17 does not let a lambda capture by name
        // alone, so it is copied into a capture of its own.
        TwinTicks twins(engine, count, room,
                        [&, thrower = thrower](IdleTicker& op, int i)
                        {
                            // The thrower is made busy whatever the table says, as an idle
                            // operator would be skipped and could not throw. Operator 0 is such a
                            // case.
                            op.idleUntil(idle[i] && i != thrower ? 100 : 0);
                            op.throws = i == thrower;
                        });
        auto& [walked, each, list, walkState, eachState] = twins;
        EXPECT_THROW(twins.walk(), rt::AllocError);
        const auto walkMessages = engine.console.readAll();
        try
        {
            // The throw leaves this loop at the thrower, so the operators after it stay unticked
            // here too. That makes this list the measure for the walk.
            for (auto& op : each)
                op->runTick(eachState);
        }
        catch (const rt::AllocError&)
        {
        }

        // The walk must have counted the idle operators it passed before the throw: with thrower
        // 2, the calls of operators 0 and 1 may not be lost.
        EXPECT_EQ(walkState.calls, eachState.calls);
        EXPECT_EQ(walkMessages, engine.console.readAll());
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(walked[i]->callsSeen, each[i]->callsSeen) << "operator " << i;
            EXPECT_EQ(walked[i]->hasError(), each[i]->hasError()) << "operator " << i;
            if (i > thrower)
            {
                EXPECT_TRUE(walked[i]->ticked.empty()) << "operator " << i;
            }
        }
    }
}

TEST_F(DispatchTest, SendingANewNumberDeliversWhatTheFactoryWouldMakeAndAnUnconnectedOutletMakesNone)
{
    Probe source(engine, 1), sink(engine, 2), idle(engine, 3);
    wiring.connect(source, sink, 0);
    wiring.install();

    // Past a slab's claim, so that the values made out of line are checked as well as those made inline.
    constexpr int sends = 200;
    for (int i = 0; i < sends; ++i)
    {
        EXPECT_TRUE(source.outlet->sendInt(i - 1, state));
        EXPECT_TRUE(source.outlet->sendFloat(i * 0.5, state));
    }

    // Integers and floats alternate, so send i leaves its integer at position 2i and its float
    // right after it.
    ASSERT_EQ(sink.received.size(), 2u * sends);
    for (int i = 0; i < sends; ++i)
    {
        const auto* integer = vm::objectCast<vm::IntObj>(sink.received[2u * i].value);
        const auto* number = vm::objectCast<vm::FloatObj>(sink.received[2u * i + 1].value);
        ASSERT_NE(integer, nullptr);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(integer->getValue(), i - 1);
        EXPECT_EQ(number->getValue(), i * 0.5);
        // -1 to 16 are the factory's shared integers; any other is a value of its own.
        if (i - 1 <= 16)
            EXPECT_EQ(integer, engine.factory.makeInt(i - 1));
        else
            EXPECT_NE(integer, engine.factory.makeInt(i - 1));
    }
    EXPECT_EQ(state.calls, 2 * sends);

    // Counted at this point because makeInt() in the loop above made objects of its own for values
    // past 16.
    const auto objects = engine.factory.getNumObjects();
    // 1000 is not among the shared integers, so making it would raise the object count. The send
    // succeeds, adds no call and makes no object.
    EXPECT_TRUE(idle.outlet->sendInt(1000, state));
    EXPECT_TRUE(idle.outlet->sendFloat(0.25, state));
    EXPECT_EQ(engine.factory.getNumObjects(), objects);
    EXPECT_EQ(state.calls, 2 * sends);
}

namespace
{
/** One way an operator hands a value to an outlet. */
struct SendForm
{
    const char* name;
    bool midi;
    // Makes its value inside the send, so that an unconnected outlet makes nothing.
    bool makesItsValue;
    // A plain function pointer, so the table's lambdas cannot capture and get what they need as
    // arguments. The factory is for the forms whose value is made before the send.
    bool (*send)(Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state);
};

// The first two entries differ in the static type they pass: a plain vm::Object pointer against
// whatever type makeInt() returns. Numbers are 1000 and 0.25, as a small integer would be a shared
// object and hide whether one was made.
const SendForm sendForms[] = {
    {"a data value", false, false,
     [](Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state)
     { return outlet.send(static_cast<const vm::Object*>(factory.makeString("x", 1)), state); }},
    {"an integer known as one", false, false,
     [](Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state)
     { return outlet.send(factory.makeInt(1000), state); }},
    {"sendInt", false, true,
     [](Outlet& outlet, vm::ObjectFactory&, dataflow::CallState& state)
     { return outlet.sendInt(1000, state); }},
    {"sendFloat", false, true,
     [](Outlet& outlet, vm::ObjectFactory&, dataflow::CallState& state)
     { return outlet.sendFloat(0.25, state); }},
    {"a note-on", true, false,
     [](Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state)
     { return outlet.send(factory.makeNoteOn(60, 100, 1, false), state); }},
    {"a clock", true, false,
     [](Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state)
     { return outlet.send(factory.makeClock(), state); }},
    {"sendMidi", true, false,
     [](Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state)
     { return outlet.sendMidi(factory.makeNoteOn(60, 100, 1, false), state); }},
    // A last send is made only as a receive's last step: the keeper stands for that receive.
    {"sendLast of a data value", false, false,
     [](Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state)
     {
         // A named local, so it lasts until sendLast() has returned. The form tests expect depth 1
         // in the sinks and 0 once the form is done.
         const dataflow::DepthKeeper receive{state};
         return outlet.sendLast(factory.makeString("x", 1), state);
     }},
    {"sendLast of a note-on", true, false,
     [](Outlet& outlet, vm::ObjectFactory& factory, dataflow::CallState& state)
     {
         const dataflow::DepthKeeper receive{state};
         return outlet.sendLast(factory.makeNoteOn(60, 100, 1, false), state);
     }},
    {"sendIntLast", false, true,
     [](Outlet& outlet, vm::ObjectFactory&, dataflow::CallState& state)
     {
         const dataflow::DepthKeeper receive{state};
         return outlet.sendIntLast(1000, state);
     }},
    {"sendFloatLast", false, true,
     [](Outlet& outlet, vm::ObjectFactory&, dataflow::CallState& state)
     {
         const dataflow::DepthKeeper receive{state};
         return outlet.sendFloatLast(0.25, state);
     }},
};

/** A source whose outlet feeds `fan` probes, over MIDI cables for a MIDI form. */
struct FanOut
{
    FanOut(const SendForm& form, int fan)
    {
        for (int i = 0; i < fan; ++i)
        {
            sinks.push_back(std::make_unique<Probe>(engine, 2 + i));
            // Kind 1 is used for MIDI forms and 0 for the rest. Sinks are wired in index order, so
            // a sink's index is also its cable's place on the outlet.
            wiring.connect(source, *sinks.back(), 0, form.midi ? 1 : 0);
        }
        wiring.install();
    }

    std::vector<size_t> arrivals() const
    {
        std::vector<size_t> counts;
        for (const auto& sink : sinks)
            counts.push_back(sink->received.size());
        return counts;
    }

    // The engine comes first because source is built from it, and the constructor body then uses
    // all of these members.
    Engine engine;
    Wiring wiring;
    Probe source{engine, 1};
    std::vector<std::unique_ptr<Probe>> sinks;
    dataflow::CallState state = Engine::tickState();
};
} // namespace

TEST(DispatchForms, EveryFormReachesEveryCableWithMidiAndStopsDataAtTheFirstRefusal)
{
    struct Case
    {
        int fan;
        std::vector<size_t> dataArrivals, midiArrivals;
    };
    // The middle sink (the only one of a lone cable) refuses.
    const Case cases[] = {{0, {}, {}}, {1, {1}, {1}}, {3, {1, 1, 0}, {1, 1, 1}}};

    for (const auto& form : sendForms)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << form.name << ", " << c.fan << " cables");
            FanOut rig(form, c.fan);
            // fan / 2 gives sink 1 of three and sink 0 of one. With three cables, data then
            // arrives as 1, 1, 0 and MIDI as 1, 1, 1.
            if (c.fan > 0)
                rig.sinks[static_cast<size_t>(c.fan / 2)]->refuses = true;
            const int objects = rig.engine.factory.getNumObjects();

            const bool sent = form.send(*rig.source.outlet, rig.engine.factory, rig.state);

            // Where there is a cable, one sink refuses, so a data form reports false. MIDI forms
            // and the unconnected outlet report true.
            EXPECT_EQ(sent, c.fan == 0 || form.midi);
            EXPECT_EQ(rig.arrivals(), form.midi ? c.midiArrivals : c.dataArrivals);
            EXPECT_EQ(rig.state.calls, c.fan == 0 ? 0 : 1);
            EXPECT_EQ(rig.state.depth, 0);
            if (c.fan == 0 && form.makesItsValue)
            {
                // Left out for the other forms: they make their value before the outlet can tell
                // that nobody is listening.
                EXPECT_EQ(rig.engine.factory.getNumObjects(), objects);
            }
            for (const auto& sink : rig.sinks)
            {
                if (!sink->received.empty())
                {
                    // Compares objects, not contents. A form that makes its value must make it
                    // once per send and hand the same one to all the cables.
                    EXPECT_EQ(sink->received[0].value, rig.sinks[0]->received[0].value)
                        << "one value for all";
                    EXPECT_EQ(sink->received[0].depth, 1) << "each cable one receive deep";
                }
            }
            // A refusal is an ordinary answer and not an error, so nothing is printed.
            EXPECT_TRUE(rig.engine.consoleTexts().empty());
        }
}

TEST(DispatchForms, PastTheCallLimitNoFormDeliversAnythingAndTheSenderShowsTheError)
{
    for (const auto& form : sendForms)
        for (int fan : {1, 3})
        {
            SCOPED_TRACE(testing::Message() << form.name << ", " << fan << " cables");
            FanOut rig(form, fan);
            rig.state.calls = rig.state.callLimit;

            // MIDI forms fail here as well: a refusing receiver does not stop MIDI, but the call
            // limit is checked for the sender before anything is delivered.
            EXPECT_FALSE(form.send(*rig.source.outlet, rig.engine.factory, rig.state));

            EXPECT_EQ(rig.arrivals(), std::vector<size_t>(static_cast<size_t>(fan), 0u));
            // The failed call is counted too, which leaves the count one above the limit.
            EXPECT_EQ(rig.state.calls, rig.state.callLimit + 1);
            EXPECT_TRUE(rig.source.hasError());
            EXPECT_EQ(rig.engine.consoleTexts(), std::vector<std::string>{"call count exceeded"});
        }
}

TEST(DispatchForms, AReceiverThatThrowsLeavesTheDepthAtZeroWhetherItHadReceivedBeforeOrNot)
{
    for (bool midi : {false, true})
        for (int fan : {1, 3})
        {
            SCOPED_TRACE(testing::Message() << (midi ? "MIDI" : "data") << ", " << fan << " cables");
            Engine engine;
            Wiring wiring;
            auto state = Engine::tickState();
            // source -> relay -> checked -> the fan, whose middle sink throws; the checked relay has an inlet
            // matcher, so that its receives all take the checked way while the thrower's first one does and
            // its later ones do not.
            Probe source(engine, 1), relay(engine, 2), checked(engine, 3);
            relay.forwards = checked.forwards = true;
            checked.addInletMatcher(0, "in", vm::makeAnyMatcher());
            wiring.connect(source, relay, 0, midi ? 1 : 0);
            wiring.connect(relay, checked, 0, midi ? 1 : 0);
            std::vector<std::unique_ptr<Probe>> sinks;
            for (int i = 0; i < fan; ++i)
            {
                sinks.push_back(std::make_unique<Probe>(engine, 10 + i));
                wiring.connect(checked, *sinks.back(), 0, midi ? 1 : 0);
            }
            wiring.install();
            auto& thrower = *sinks[static_cast<size_t>(fan / 2)];
            thrower.throws = true;

            // Makes a new value for each attempt, with 1000 again outside the shared integers.
            const auto value = [&]() -> const vm::Object*
            {
                return midi ? static_cast<const vm::Object*>(engine.factory.makeNoteOn(60, 100, 1, false))
                            : engine.factory.makeInt(1000);
            };

            for (int attempt = 0; attempt < 2; ++attempt)
            {
                // For MIDI too the exception ends the send: unlike a refusal, it is not passed
                // over in favour of the next cable.
                EXPECT_THROW(source.outlet->send(value(), state), rt::AllocError) << "attempt " << attempt;
                EXPECT_EQ(state.depth, 0) << "attempt " << attempt;
                EXPECT_TRUE(thrower.isActive());
            }

            thrower.throws = false;
            EXPECT_TRUE(source.outlet->send(value(), state));
            EXPECT_EQ(state.depth, 0);
            // The probe records before it throws, so the two failed attempts and the good one make
            // three.
            EXPECT_EQ(thrower.received.size(), 3u);
            // With one cable the last sink is the thrower itself and has three arrivals. With
            // three cables it comes after the thrower and gets the value of the good attempt
            // alone.
            EXPECT_EQ(sinks.back()->received.size(), fan == 1 ? 3u : 1u) << "nothing past a throw";
        }
}

TEST(DispatchForms, SendIntSendsTheFactorysOwnIntegersAndSendFloatANewFloatEachTime)
{
    using Limits = std::numeric_limits<std::int64_t>;
    // -1 and 16 are the ends of the shared range, -2 and 17 their neighbours outside it. The two
    // limits would show a value cut down to fewer bits on its way.
    const std::int64_t integers[] = {-2, -1, 0, 16, 17, Limits::min(), Limits::max()};
    for (auto integer : integers)
    {
        SCOPED_TRACE(integer);
        // A fresh engine each time: the first request of a shared integer comes from the outlet.
        FanOut rig(sendForms[0], 1);
        auto& sink = *rig.sinks[0];
        EXPECT_TRUE(rig.source.outlet->sendInt(integer, rig.state));
        EXPECT_TRUE(rig.source.outlet->sendInt(integer, rig.state));

        ASSERT_EQ(sink.received.size(), 2u);
        const auto* first = vm::objectCast<vm::IntObj>(sink.received[0].value);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getValue(), integer);
        const bool shared = integer >= -1 && integer <= 16;
        // Sending twice shows the sharing: a shared integer arrives as the same object both times,
        // any other as two objects. The next line checks that the factory itself hands out that
        // same object.
        EXPECT_EQ(sink.received[1].value == first, shared);
        EXPECT_EQ(rig.engine.factory.makeInt(integer) == first, shared);
    }

    const double floats[] = {0.0, -0.0, 1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double number : floats)
    {
        SCOPED_TRACE(number);
        // The form is used here just to choose a data cable; the sends below go to the outlet
        // directly.
        FanOut rig(sendForms[0], 1);
        auto& sink = *rig.sinks[0];
        EXPECT_TRUE(rig.source.outlet->sendFloat(number, rig.state));
        EXPECT_TRUE(rig.source.outlet->sendFloat(number, rig.state));

        ASSERT_EQ(sink.received.size(), 2u);
        EXPECT_NE(sink.received[0].value, sink.received[1].value);
        const auto* made = vm::objectCast<vm::FloatObj>(sink.received[0].value);
        ASSERT_NE(made, nullptr);
        const double got = made->getValue();
        // Compares the bits, since == would take 0.0 and -0.0 as equal and would fail for NaN,
        // which is not equal to itself.
        EXPECT_EQ(std::memcmp(&got, &number, sizeof got), 0);
    }
}

TEST_F(DispatchTest, NumbersSentAcrossManySlabsAreCountedOnceAndCollectedUnlessPinned)
{
    Probe source(engine, 1), sink(engine, 2);
    wiring.connect(source, sink, 0);
    wiring.install();
    // Collects first, so that base counts what survives a collection and the later counts can be
    // compared with it.
    engine.heap.collect();
    const int base = engine.factory.getNumObjects();

    constexpr int sends = 300;
    for (int i = 0; i < sends; ++i)
    {
        // Starts at 100, past the shared integers, so each of the 600 sends adds an object.
        source.outlet->sendInt(100 + i, state);
        source.outlet->sendFloat(i + 0.5, state);
    }
    EXPECT_EQ(engine.factory.getNumObjects(), base + 2 * sends);

    const auto* kept = sink.received.back().value;
    engine.factory.pin(kept);
    // The recorded pointers must go before the collection, which frees the objects behind them.
    // The pinned one is held in kept.
    sink.received.clear();
    engine.heap.collect();
    EXPECT_EQ(engine.factory.getNumObjects(), base + 1);
    // The last send was the float for i = 299, so the pinned object must still read 299.5 after
    // its neighbours were collected.
    EXPECT_EQ(vm::objectCast<vm::FloatObj>(kept)->getValue(), sends - 1 + 0.5);

    engine.factory.unpin(kept);
    engine.heap.collect();
    EXPECT_EQ(engine.factory.getNumObjects(), base);
}

TEST_F(DispatchTest, ANumberThePoolCannotHoldThrowsBeforeItIsCountedOrDelivered)
{
    Probe source(engine, 1), sink(engine, 2);
    wiring.connect(source, sink, 0);
    wiring.install();
    // Filled after install(), which needs pool memory for the outlet's list and would throw here
    // otherwise.
    ExhaustedPool exhausted(engine.pool);

    for (bool integer : {true, false})
    {
        SCOPED_TRACE(integer ? "sendInt" : "sendFloat");
        bool threw = false;
        // What is left of a claimed slab still serves; the first number past it finds no room.
        for (int i = 0; i < 1000 && !threw; ++i)
        {
            // Taken again before each send, because sends go on succeeding for a while. On the
            // throw they hold the state just before the failing one.
            const int calls = state.calls;
            const auto arrivals = sink.received.size();
            const int objects = engine.factory.getNumObjects();
            try
            {
                integer ? source.outlet->sendInt(100 + i, state) : source.outlet->sendFloat(i + 0.5, state);
            }
            catch (const rt::AllocError&)
            {
                threw = true;
                // The value has to be made before the call is counted and before a cable is
                // served, so a failed allocation leaves the count, the sink and the object total
                // as they were.
                EXPECT_EQ(state.calls, calls);
                EXPECT_EQ(sink.received.size(), arrivals);
                EXPECT_EQ(engine.factory.getNumObjects(), objects);
            }
        }
        // Without this, a loop that ran through its 1000 sends with no failure would pass with
        // nothing checked.
        EXPECT_TRUE(threw);
    }
    EXPECT_EQ(state.depth, 0);
}
