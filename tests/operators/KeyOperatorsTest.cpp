/*
 * Checks two operators that bring the editor's keys into a patch: one sends a signal in the tick
 * after its key was pressed, the other answers on request whether its key is held. The fixture
 * plays both sides. editorPress and editorRelease change the set of held keys and tell the events
 * and the states about it; tick and read then run operators and return what the shared probe
 * received. A press reaches a ticking operator only once the events have been drained, so tick
 * drains before it calls the operators.
 */
#include "OperatorRig.h"

#include "operators/BuiltInOperators.h"
#include "operators/KeyIdentity.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyPressOperator.h"
#include "operators/KeyStates.h"
#include "operators/PollKeyOperator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AttrString.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using optest::Probe;

const juce::KeyPress keyA('a', 0, 0);
const juce::KeyPress shiftA('a', juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress keyB('b', 0, 0);

class KeyOperatorsTest : public ::testing::Test
{
protected:
    // The key is set through the attribute after construction, which is also the way the tests
    // change it later. Every operator made here is wired to the same probe, so the values of
    // several operators end up in one list.
    std::unique_ptr<KeyPressOperator> makeKeyPress(int id, const juce::String& key)
    {
        auto op = std::make_unique<KeyPressOperator>(id, id, KeyPressOperator::typeId, nullptr, engine.common,
                                                     events);
        op->getKeyAttribute().setValue(key);
        wiring.connect(*op, probe);
        wiring.install();
        return op;
    }

    std::unique_ptr<PollKeyOperator> makePollKey(int id, const juce::String& key)
    {
        auto op = std::make_unique<PollKeyOperator>(id, id, PollKeyOperator::typeId, nullptr, engine.common,
                                                    states);
        op->getKeyAttribute().setValue(key);
        wiring.connect(*op, probe);
        wiring.install();
        return op;
    }

    /** What the editor does with a key press none of its commands used; true when it was used here. */
    bool editorPress(const juce::KeyPress& key)
    {
        // Entered before the states hear of the press, because their key test looks into this set.
        down.insert(keyIdentity::of(key));
        // Both results are taken before they are combined; calling the two inside one || would
        // keep the press from the states whenever the events had used it.
        const bool byEvents = events.keyPressed(keyIdentity::of(key));
        const bool byStates = states.keyPressed(key);
        return byEvents || byStates;
    }

    void editorRelease(const juce::KeyPress& key)
    {
        // Erasing by value drops every copy: after two presses of one key, a single release leaves
        // none.
        down.erase(keyIdentity::of(key));
        states.keyStateChanged();
    }

    /** One patch tick as the sequencer module runs it: drain first, then the operators' ticks. */
    std::vector<std::string> tick(std::initializer_list<Operator*> ops)
    {
        probe.received.clear();
        events.drain();
        auto state = optest::Engine::tickAt(0);
        for (auto* op : ops)
            op->onTick(state);
        return probe.values();
    }

    std::vector<std::string> read(Operator& op)
    {
        probe.received.clear();
        auto state = optest::Engine::tickAt(0);
        // The 1 only triggers the read; the answer is the key's state. An operator without a key
        // also returns true here, though it sends nothing.
        EXPECT_TRUE(op.receive(0, engine.factory.makeInt(1), state));
        return probe.values();
    }

    optest::Engine engine;
    // A repeated press adds another copy of the identity, as a held key that repeats does.
    std::multiset<int> down;
    KeyPressEvents events;
    // The lambda reads `down` through the fixture, so `down` has to be declared before the states:
    // it is then built earlier and destroyed later.
    KeyStates states{[this](const juce::KeyPress& key) { return down.count(keyIdentity::of(key)) > 0; }};
    Probe probe{engine, 99};
    optest::Wiring wiring;
};

} // namespace

TEST_F(KeyOperatorsTest, EachKindHasItsPinsFlagsAndShowsItsKeyText)
{
    auto press = makeKeyPress(1, "ctrl + k");
    auto poll = makePollKey(2, "F5");

    EXPECT_EQ(press->getInlets()->size(), 0);
    ASSERT_EQ(press->getOutlets()->size(), 1);
    EXPECT_EQ(press->getOutlets()->getType(0), Pins::data);
    EXPECT_TRUE(press->hasRuntimeFlag(Operator::wantsTick));

    ASSERT_EQ(poll->getInlets()->size(), 1);
    EXPECT_EQ(poll->getInlets()->getName(0), "read");
    EXPECT_EQ(poll->getInlets()->getType(0), Pins::data);
    EXPECT_TRUE(poll->getInlets()->isTrigger(0));
    ASSERT_EQ(poll->getOutlets()->size(), 1);
    EXPECT_FALSE(poll->hasRuntimeFlag(Operator::wantsTick));

    for (Operator* op : {(Operator*)press.get(), (Operator*)poll.get()})
    {
        EXPECT_TRUE(op->hasRuntimeFlag(Operator::showsDisplayText));
        EXPECT_EQ(op->getIconNumber(), 16);
        EXPECT_NE(op->findPersistable("key"), nullptr);
    }
    EXPECT_EQ(press->getDisplayText(), "ctrl + k");
    EXPECT_EQ(poll->getDisplayText(), "F5");
}

TEST_F(KeyOperatorsTest, KeyPressSendsOneSignalInTheTickAfterItsKeyWasPressed)
{
    auto press = makeKeyPress(1, "a");
    // "A" names the same key as "a", so one press has to serve both operators.
    auto sameKey = makeKeyPress(2, "A");

    EXPECT_TRUE(tick({press.get(), sameKey.get()}).empty());

    EXPECT_TRUE(editorPress(keyA));
    // The second press before the tick adds nothing: the tick below yields two signals, one from
    // each operator, and not four.
    EXPECT_TRUE(editorPress(keyA));
    EXPECT_FALSE(editorPress(shiftA)) << "shift + a is another key";
    EXPECT_FALSE(editorPress(keyB));

    const auto first = tick({press.get(), sameKey.get()});
    EXPECT_EQ(first, (std::vector<std::string>{"signal", "signal"})) << "one from each operator on the key";
    // The first tick used up the presses, so the next one sends nothing.
    EXPECT_TRUE(tick({press.get(), sameKey.get()}).empty());
}

TEST_F(KeyOperatorsTest, ChangingRemovingOrDisablingTheKeyMovesWhatIsWatched)
{
    auto press = makeKeyPress(1, "a");
    auto other = makeKeyPress(2, "a");
    const auto a = keyIdentity::of(keyA), b = keyIdentity::of(keyB);
    EXPECT_EQ(press->getKeyIdentity(), a);

    // The new text moves this operator's watch from a to b; a press of a is still used only
    // because the second operator watches it.
    press->getKeyAttribute().setValue("b");
    EXPECT_TRUE(events.keyPressed(b));
    EXPECT_TRUE(events.keyPressed(a)) << "the other operator still watches a";

    // Destroying the last operator on a has to end its watch, or presses of a would still count as
    // used.
    other.reset();
    EXPECT_FALSE(events.keyPressed(a));

    press->getKeyAttribute().setValue("");
    // An empty key text has the identity 0 and watches nothing.
    EXPECT_EQ(press->getKeyIdentity(), 0);
    EXPECT_FALSE(events.keyPressed(b));

    // Watching b again makes the next check depend on the destructor and not on the cleared text
    // above.
    press->getKeyAttribute().setValue("b");
    press.reset();
    EXPECT_FALSE(events.keyPressed(b));
}

TEST_F(KeyOperatorsTest, PollKeyAnswersWhetherItsKeyIsHeldAndSendsNothingWithoutAKey)
{
    auto poll = makePollKey(1, "a");
    auto none = makePollKey(2, "");

    EXPECT_EQ(read(*poll), std::vector<std::string>{"false"}) << "nothing pressed yet";
    EXPECT_TRUE(read(*none).empty());

    EXPECT_TRUE(editorPress(keyA));
    EXPECT_EQ(read(*poll), std::vector<std::string>{"true"});
    EXPECT_TRUE(read(*none).empty());

    // Shift + a has its own identity, so neither its press nor its release touches the held a.
    EXPECT_FALSE(editorPress(shiftA));
    editorRelease(shiftA);
    EXPECT_EQ(read(*poll), std::vector<std::string>{"true"});

    editorRelease(keyA);
    EXPECT_EQ(read(*poll), std::vector<std::string>{"false"});
}

TEST_F(KeyOperatorsTest, RemovingOneOfTwoPollKeysOnAKeyLeavesTheOtherWorking)
{
    auto first = makePollKey(1, "a");
    auto second = makePollKey(2, "a");

    // Both operators registered the same key; the first one's destruction may take back only its
    // own registration.
    first.reset();
    EXPECT_TRUE(editorPress(keyA));
    EXPECT_EQ(read(*second), std::vector<std::string>{"true"});
}

TEST_F(KeyOperatorsTest, TheFactoryMakesKeyOperatorsOnlyWithTheirKeyRecordAndTheyLoadTheirKey)
{
    OperatorServices services;
    services.realTime.pool = &engine.pool;
    services.realTime.values = &engine.factory;
    services.realTime.console = &engine.console;
    services.realTime.argumentsPending = &engine.argumentsPending;

    // With neither key record in the services, both key types have to come back as null.
    OperatorFactoryImpl bare(services);
    operators::registerBuiltInOperators(bare);
    EXPECT_EQ(bare.createOperator(1, 1, KeyPressOperator::typeId, nullptr), nullptr);
    EXPECT_EQ(bare.createOperator(2, 2, PollKeyOperator::typeId, nullptr), nullptr);

    // The same services with both records added, given to a second factory.
    services.realTime.keyPressEvents = &events;
    services.realTime.keyStates = &states;
    OperatorFactoryImpl factory(services);
    operators::registerBuiltInOperators(factory);

    auto press = factory.createOperator(3, 3, KeyPressOperator::typeId, nullptr);
    auto poll = factory.createOperator(4, 4, PollKeyOperator::typeId, nullptr);
    ASSERT_NE(dynamic_cast<KeyPressOperator*>(press.get()), nullptr);
    ASSERT_NE(dynamic_cast<PollKeyOperator*>(poll.get()), nullptr);

    juce::XmlElement saved("Module");
    dynamic_cast<KeyPressOperator&>(*press).getKeyAttribute().setValue("x");
    press->savePersistables(saved, true);
    // The loaded operator starts without a key text from the test, so the identity checked below
    // can only come from the saved element.
    auto loaded = factory.createOperator(5, 5, KeyPressOperator::typeId, nullptr);
    ASSERT_TRUE(loaded->loadPersistables(saved, true));
    EXPECT_EQ(dynamic_cast<KeyPressOperator&>(*loaded).getKeyIdentity(), keyIdentity::ofDescription("x"));
}
