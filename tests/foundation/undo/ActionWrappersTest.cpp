/*
 * Checks the actions that wrap another action or change a host parameter, and the atomic flag used
 * to observe signals. Each wrapper test builds an inner action on a TestDocument, wraps it through
 * a factory function, and watches both the document and the notification. The inner action stays
 * shared with the test, which can make it fail after wrapping. Melding is asked for with
 * canMeldWith before meldWith, and its result is seen by undoing and performing the merged action.
 */
#include "foundation/queues/AtomicFlag.h"
#include "foundation/undo/NotifyAction.h"
#include "foundation/undo/ParamChangeAction.h"
#include "foundation/undo/WrapperAction.h"

#include "TestActions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <typeinfo>

namespace
{

using Log = std::vector<std::string>;

// Counts notifications, so a test sees how many were sent as well as whether there were any.
struct CountingListener : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++calls; }
    int calls = 0;
};

// Keeps a signal until the test takes it with testAndClear, so a later check cannot be satisfied
// by an earlier signal.
struct Receiver : signals::SignalReceiver
{
    void receiveSignal() override { flag.set(); }
    AtomicFlag flag;
};

// Resolves whatever the test currently points it at; null stands for a target that is gone.
struct ReceiverAccessor : Accessor<signals::SignalReceiver>
{
    explicit ReceiverAccessor(Receiver*& slotToUse) : slot(slotToUse) {}

    signals::SignalReceiver* get() const override
    {
        if (slot == nullptr)
            throw std::bad_cast();

        return slot;
    }

    // A reference to the test's own pointer variable, read again at each get(). That variable must
    // outlive the accessor.
    Receiver*& slot;
};

// Writes the calls into one list in the order they arrive, so a test can compare the whole gesture
// at once. A call to changeParameter would show up as an unexpected "change" entry.
struct RecordingChanger : ParameterChanger
{
    void setParameterNotifyingHost(int index, float value) override
    {
        char text[32];
        // Two decimals are enough to tell the test values 0.25, 0.5 and 0.75 apart and keep the
        // expected text stable.
        std::snprintf(text, sizeof(text), "set %d %.2f", index, static_cast<double>(value));
        calls.push_back(text);
    }

    void beginParameterChangeGesture(int index) override
    {
        calls.push_back("begin " + std::to_string(index));
    }
    void endParameterChangeGesture(int index) override { calls.push_back("end " + std::to_string(index)); }
    void changeParameter(int, int, float) override { calls.push_back("change"); }

    std::vector<std::string> calls;
};

} // namespace

TEST(NotifyAction, BroadcastsAfterPerformAndUndoEvenWhenTheInnerActionFails)
{
    TestDocument document;
    Broadcaster broadcaster;
    CountingListener listener;
    broadcaster.addListener(&listener);

    auto inner = std::make_shared<SetValue>(document, "a", 0, 1);
    auto action = makeNotifyAction(broadcaster, inner);

    EXPECT_TRUE(action->perform());
    EXPECT_TRUE(action->undo());
    EXPECT_EQ(listener.calls, 2);

    inner->onPerform = Outcome::fail;
    EXPECT_FALSE(action->perform());
    // Two broadcasts from the successful calls and a third from the failed perform: the
    // notification does not depend on the result.
    EXPECT_EQ(listener.calls, 3);
}

TEST(NotifyAction, MeldsExactlyWhenTheInnerActionsMeld)
{
    TestDocument document;
    Broadcaster first, second;

    auto action = makeNotifyAction(first, std::make_shared<SetValue>(document, "a", 0, 1));
    // Same key but another broadcaster: only the inner actions decide, so this one must still be
    // accepted.
    auto sameKeyOtherBroadcaster = makeNotifyAction(second, std::make_shared<SetValue>(document, "a", 1, 2));
    auto otherKey = makeNotifyAction(first, std::make_shared<SetValue>(document, "b", 0, 1));
    auto plainInner = makeNotifyAction(first, std::make_shared<PlainSetValue>(document, "a", 1, 2));
    auto nullInner = makeNotifyAction(first, nullptr);
    // Has the right key but is not wrapped, so a wrapper must refuse it although the inner action
    // could meld with it.
    SetValue bare(document, "a", 1, 2);

    auto* meldable = action->asMeldable();
    ASSERT_NE(meldable, nullptr);
    EXPECT_TRUE(meldable->canMeldWith(sameKeyOtherBroadcaster->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(otherKey->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(plainInner->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(nullInner->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(&bare));
    EXPECT_FALSE(meldable->canMeldWith(nullptr));
    // A wrapper hands out a meldable even when its inner action is not one. The refusal comes from
    // canMeldWith, so the pointer can be used here without a check.
    EXPECT_FALSE(plainInner->asMeldable()->canMeldWith(action->asMeldable()));

    action->perform();
    // Merging 0 -> 1 with 1 -> 2 leaves one step 0 -> 2, so undo goes back to 0 and perform goes
    // straight to 2.
    meldable->meldWith(sameKeyOtherBroadcaster->asMeldable());
    action->undo();
    EXPECT_EQ(document.values["a"], 0);
    action->perform();
    EXPECT_EQ(document.values["a"], 2);
}

// Unlike the broadcasting wrapper, this one stays silent when the inner action fails.
TEST(WrapperAction, SignalsTheReceiverOnlyAfterASuccessfulPerformOrUndo)
{
    TestDocument document;
    Receiver receiver;
    Receiver* slot = &receiver;
    auto inner = std::make_shared<SetValue>(document, "a", 0, 1);
    auto action = makeSignallingAction(inner, std::make_shared<ReceiverAccessor>(slot));

    EXPECT_TRUE(action->perform());
    EXPECT_TRUE(receiver.flag.testAndClear());

    inner->onUndo = Outcome::fail;
    EXPECT_FALSE(action->undo());
    EXPECT_FALSE(receiver.flag.testAndClear());

    inner->onUndo = Outcome::succeed;
    EXPECT_TRUE(action->undo());
    EXPECT_TRUE(receiver.flag.testAndClear());
}

TEST(WrapperAction, AReceiverThatIsGoneMakesTheAccessorsErrorPassThrough)
{
    TestDocument document;
    Receiver* slot = nullptr;
    auto action = makeSignallingAction(std::make_shared<SetValue>(document, "a", 0, 1),
                                       std::make_shared<ReceiverAccessor>(slot));

    // The null slot makes the accessor throw, and perform must let that error reach the caller
    // instead of swallowing it or returning false.
    EXPECT_THROW(action->perform(), std::bad_cast);
}

TEST(WrapperAction, MeldsWhenBothReceiversResolveToOneObjectAndTheInnerActionsMeld)
{
    TestDocument document;
    Receiver one, two;
    Receiver* slotOne = &one;
    // A second variable for the same receiver: the accessors differ but resolve to one object,
    // which is what melding has to compare.
    Receiver* slotOneAgain = &one;
    Receiver* slotTwo = &two;

    // The slot is taken by reference because the accessor stores that reference. A parameter taken
    // by value would leave it dangling once the lambda returns.
    auto wrap = [&](std::shared_ptr<AbstractAction> inner, Receiver*& slot)
    { return makeSignallingAction(std::move(inner), std::make_shared<ReceiverAccessor>(slot)); };

    auto action = wrap(std::make_shared<SetValue>(document, "a", 0, 1), slotOne);
    auto* meldable = action->asMeldable();
    ASSERT_NE(meldable, nullptr);

    EXPECT_TRUE(meldable->canMeldWith(
        wrap(std::make_shared<SetValue>(document, "a", 1, 2), slotOneAgain)->asMeldable()));
    EXPECT_FALSE(
        meldable->canMeldWith(wrap(std::make_shared<SetValue>(document, "a", 1, 2), slotTwo)->asMeldable()));
    EXPECT_FALSE(
        meldable->canMeldWith(wrap(std::make_shared<SetValue>(document, "b", 1, 2), slotOne)->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(
        wrap(std::make_shared<PlainSetValue>(document, "a", 1, 2), slotOne)->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(nullptr));

    // Held in a variable because its meldable pointer is used in a later statement. Merged with 0
    // -> 1, the 1 -> 5 step gives 0 -> 5.
    auto later = wrap(std::make_shared<SetValue>(document, "a", 1, 5), slotOneAgain);
    action->perform();
    meldable->meldWith(later->asMeldable());
    action->undo();
    action->perform();
    EXPECT_EQ(document.values["a"], 5);
}

TEST(ParamChangeAction, PerformAndUndoSetTheValueInsideAHostGesture)
{
    RecordingChanger changer;
    auto action = makeParamChangeAction(changer, 3, 0.25f, 0.75f);

    EXPECT_TRUE(action->perform());
    EXPECT_TRUE(action->undo());
    // Undo needs a gesture of its own, and in both directions the value is set strictly between
    // begin and end.
    EXPECT_EQ(changer.calls, (Log{"begin 3", "set 3 0.75", "end 3", "begin 3", "set 3 0.25", "end 3"}));
}

TEST(ParamChangeAction, ChangesOfOneParameterMeldKeepingTheFirstOldAndTheLastNewValue)
{
    RecordingChanger changer, otherChanger;
    auto first = makeParamChangeAction(changer, 3, 0.25f, 0.5f);
    // Uses another changer but the same index. The index alone decides about melding, and the
    // merged action goes on speaking to its own changer.
    auto second = makeParamChangeAction(otherChanger, 3, 0.5f, 0.75f);
    auto otherIndex = makeParamChangeAction(changer, 4, 0.5f, 0.75f);

    auto* meldable = first->asMeldable();
    ASSERT_NE(meldable, nullptr);
    EXPECT_FALSE(meldable->canMeldWith(otherIndex->asMeldable()));
    ASSERT_TRUE(meldable->canMeldWith(second->asMeldable()));

    meldable->meldWith(second->asMeldable());
    first->perform();
    first->undo();
    EXPECT_EQ(changer.calls, (Log{"begin 3", "set 3 0.75", "end 3", "begin 3", "set 3 0.25", "end 3"}));
}

// The flag stores a state, not a count: raising it twice still leaves one signal to take, and
// clear drops a pending one.
TEST(AtomicFlag, ASignalRaisedTwiceIsTakenOnce)
{
    AtomicFlag flag;

    EXPECT_FALSE(flag.testAndClear());
    flag.set();
    flag.set();
    EXPECT_TRUE(flag.testAndClear());
    EXPECT_FALSE(flag.testAndClear());

    flag.set();
    flag.clear();
    EXPECT_FALSE(flag.testAndClear());
}
