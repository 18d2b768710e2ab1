/*
 * Checks how a relay passes attribute changes on to a listener, either at once or when the
 * subscriptions are dispatched. On the delayed path setValue() only marks the attribute as
 * changed; dispatch() then calls the listener once per changed attribute and returns false when
 * there was nothing to deliver. A registration lasts until remove() is called or the relay is
 * destroyed.
 */
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/SyncNotifier.h"
#include "values/attributes/TypedAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

struct Recorder : AttributeRelay::Listener
{
    void attributeChanged(PersistableAttribute& changed) override
    {
        // Recorded before the callback runs, so a callback that alters the registrations still
        // leaves its own call on the list.
        seen.push_back(&changed);
        if (onCall)
            onCall(changed);
    }

    std::vector<PersistableAttribute*> seen;
    std::function<void(PersistableAttribute&)> onCall;
};

// Carries both kinds of notifier, because add() and addAsync() throw for an attribute that lacks
// the one they need.
struct WatchedInt : AttrInt
{
    WatchedInt() : AttrInt(0)
    {
        addNotifier(std::make_unique<SyncNotifier>());
        addNotifier(std::make_unique<AsyncNotifier>());
    }
};

} // namespace

TEST(AttributeRelayTest, AsynchronousListenerHearsFiveChangesBetweenDispatchesOnce)
{
    WatchedInt attribute;
    AttributeSubscriptions subscriptions;
    Recorder recorder;
    // Declared after the attribute, the subscriptions and the recorder, so it is destroyed first
    // and can still unregister from them.
    AttributeRelay relay(recorder);
    relay.addAsync(attribute, subscriptions);

    for (int i = 1; i <= 5; ++i)
        attribute.setValue(i);

    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_TRUE(subscriptions.dispatch());
    EXPECT_EQ(recorder.seen, std::vector<PersistableAttribute*>{&attribute});
    // The first dispatch used up the pending change, so the five values set above give one call in
    // total, not one per value.
    EXPECT_FALSE(subscriptions.dispatch());
    EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST(AttributeRelayTest, ChangesBeforeSubscribingAreNotReported)
{
    WatchedInt attribute;
    // This change comes before the subscription, which must therefore start from the attribute's
    // present state and not report the 3 later.
    attribute.setValue(3);
    AttributeSubscriptions subscriptions;
    Recorder recorder;
    AttributeRelay relay(recorder);
    relay.addAsync(attribute, subscriptions);
    EXPECT_FALSE(subscriptions.dispatch());
    EXPECT_TRUE(recorder.seen.empty());
}

TEST(AttributeRelayTest, TwoRelaysOnOneAttributeAreCalledInSubscriptionOrder)
{
    WatchedInt attribute;
    AttributeSubscriptions subscriptions;
    std::vector<int> order;
    Recorder first, second;
    // Each recorder sees only its own calls, so both write to one shared list to show which came
    // first.
    first.onCall = [&](PersistableAttribute&) { order.push_back(1); };
    second.onCall = [&](PersistableAttribute&) { order.push_back(2); };
    AttributeRelay relayA(first), relayB(second);
    relayA.addAsync(attribute, subscriptions);
    relayB.addAsync(attribute, subscriptions);

    attribute.setValue(7);
    subscriptions.dispatch();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(AttributeRelayTest, AListenerThatRemovesAnotherCollectedAttributeKeepsItFromBeingCalled)
{
    WatchedInt a, b;
    AttributeSubscriptions subscriptions;
    Recorder recorder;
    AttributeRelay relay(recorder);
    relay.addAsync(a, subscriptions);
    relay.addAsync(b, subscriptions);
    recorder.onCall = [&](PersistableAttribute& changed)
    {
        if (&changed == &a)
            relay.remove(b);
    };

    // Both changes are pending when dispatch starts, and the call for a removes b. Dispatch must
    // therefore check that b is still registered just before calling, not work through a list
    // fixed at the start.
    a.setValue(1);
    b.setValue(1);
    EXPECT_TRUE(subscriptions.dispatch());
    EXPECT_EQ(recorder.seen, std::vector<PersistableAttribute*>{&a});
}

TEST(AttributeRelayTest, DispatchWithoutSubscriptionsOrChangesReturnsFalse)
{
    AttributeSubscriptions subscriptions;
    EXPECT_FALSE(subscriptions.dispatch());

    WatchedInt attribute;
    Recorder recorder;
    AttributeRelay relay(recorder);
    relay.addAsync(attribute, subscriptions);
    EXPECT_FALSE(subscriptions.dispatch());
}

TEST(AttributeRelayTest, AddingSynchronouslyThenAsynchronouslyKeepsTheSynchronousRegistration)
{
    WatchedInt attribute;
    AttributeSubscriptions subscriptions;
    Recorder recorder;
    AttributeRelay relay(recorder);
    relay.add(attribute);
    // The attribute is already registered, so this call has no effect. If it added a second
    // registration, one change would reach the listener twice, at once and again on dispatch.
    relay.addAsync(attribute, subscriptions);

    attribute.setValue(4);
    EXPECT_EQ(recorder.seen.size(), 1u);
    EXPECT_FALSE(subscriptions.dispatch());
    EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST(AttributeRelayTest, DestroyingARelayUnregistersIt)
{
    WatchedInt attribute;
    AttributeSubscriptions subscriptions;
    Recorder recorder;
    {
        AttributeRelay relay(recorder);
        relay.add(attribute);
        AttributeRelay asyncRelay(recorder);
        asyncRelay.addAsync(attribute, subscriptions);
    }
    // Both relays are gone by now but the recorder is not, so a leftover registration would show
    // up as an entry in its list.
    attribute.setValue(9);
    EXPECT_FALSE(subscriptions.dispatch());
    EXPECT_TRUE(recorder.seen.empty());
}

TEST(AttributeRelayTest, RemovingOrUnsubscribingWhatIsNotThereChangesNothing)
{
    WatchedInt attribute, other;
    AttributeSubscriptions subscriptions;
    Recorder recorder;
    AttributeRelay relay(recorder);
    relay.add(attribute);
    relay.remove(other);
    struct Nobody : AttributeSubscriptions::Subscriber
    {
        void attributeChanged(Attribute&) override {}
    } nobody;
    // This subscriber was never registered, and neither was the attribute removed above. Both
    // calls must return quietly and leave the existing registration working, which the single call
    // below confirms.
    subscriptions.unsubscribe(attribute, nobody);

    attribute.setValue(1);
    EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST(AttributeRelayTest, AttributesWithoutTheNeededNotifierAreRefused)
{
    AttrInt bare(0);
    AttributeSubscriptions subscriptions;
    Recorder recorder;
    AttributeRelay relay(recorder);
    EXPECT_THROW(relay.add(bare), std::invalid_argument);
    EXPECT_THROW(relay.addAsync(bare, subscriptions), std::invalid_argument);
    // A refused add must leave no trace: the relay does not count the attribute as watched after
    // either exception.
    EXPECT_FALSE(relay.isWatching(bare));
}
