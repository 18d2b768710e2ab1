/*
 * Turns changes of many attributes into calls on one listener by keeping one callback object per
 * attribute in a map keyed by the attribute's address. Constructing a callback registers it, with
 * the attribute's notifier or with the subscriptions, and destroying it unregisters it, so
 * watching lasts exactly as long as the map entry. A change arrives at the callback, which
 * forwards its own stored attribute to the listener.
 */
#include "values/attributes/AttributeRelay.h"

#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/SyncNotifier.h"

#include <stdexcept>

namespace
{

class SyncNotifierCallback final : public AttributeRelay::NotifierCallback, private Broadcaster::Listener
{
public:
    SyncNotifierCallback(PersistableAttribute& a, AttributeRelay& r, SyncNotifier& n)
        : NotifierCallback(a, r), notifier(n)
    {
        notifier.addListener(this);
    }

    ~SyncNotifierCallback() override { notifier.removeListener(this); }

private:
    void broadcasterChanged(Broadcaster&) override { forward(); }

    SyncNotifier& notifier;
};

class AsyncNotifierCallback final : public AttributeRelay::NotifierCallback,
                                    private AttributeSubscriptions::Subscriber
{
public:
    AsyncNotifierCallback(PersistableAttribute& a, AttributeRelay& r, AttributeSubscriptions& s)
        : NotifierCallback(a, r), subscriptions(s)
    {
        // If this throws, the destructor never runs and the map has not been touched yet.
        subscriptions.subscribe(attribute, *this);
    }

    // Each callback is its own subscriber, so destroying a duplicate cannot unsubscribe the one
    // already in the map.
    ~AsyncNotifierCallback() override { subscriptions.unsubscribe(attribute, *this); }

private:
    void attributeChanged(Attribute&) override { forward(); }

    AttributeSubscriptions& subscriptions;
};

} // namespace

AttributeRelay::AttributeRelay(Listener& l) : listener(l) {}

AttributeRelay::~AttributeRelay() = default;

void AttributeRelay::add(PersistableAttribute& attribute)
{
    auto* notifier = attribute.findNotifier<SyncNotifier>();
    if (notifier == nullptr)
        throw std::invalid_argument("attribute has no synchronous notifier");

    enter(attribute, std::make_unique<SyncNotifierCallback>(attribute, *this, *notifier));
}

void AttributeRelay::addAsync(PersistableAttribute& attribute, AttributeSubscriptions& subscriptions)
{
    enter(attribute, std::make_unique<AsyncNotifierCallback>(attribute, *this, subscriptions));
}

void AttributeRelay::remove(PersistableAttribute& attribute)
{
    // Destroys the callback, whose destructor still uses the notifier or the subscriptions, so
    // those must be alive here.
    callbacks.erase(&attribute);
}

void AttributeRelay::enter(PersistableAttribute& attribute, std::unique_ptr<NotifierCallback> callback)
{
    // A duplicate is dropped on return, and its destructor undoes its registration.
    if (callbacks.count(&attribute) == 0)
        callbacks.emplace(&attribute, std::move(callback));
}
