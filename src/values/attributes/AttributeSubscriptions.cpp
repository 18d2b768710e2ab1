/*
 * Carries changes over to the dispatching thread by comparing change counts instead of queueing
 * events, so several changes between two dispatches give one call.
 */
#include "values/attributes/AttributeSubscriptions.h"

#include "values/attributes/AsyncNotifier.h"

#include <stdexcept>

void AttributeSubscriptions::subscribe(Attribute& attribute, Subscriber& subscriber)
{
    auto* notifier = attribute.findNotifier<AsyncNotifier>();
    if (notifier == nullptr)
        throw std::invalid_argument("attribute has no asynchronous notifier");

    subscriptions.add({&attribute, notifier, &subscriber}, notifier->getChangeCount());
}

void AttributeSubscriptions::unsubscribe(Attribute& attribute, Subscriber& subscriber)
{
    // Equality compares only the attribute and the subscriber, so the null notifier still matches.
    subscriptions.removeFirst({&attribute, nullptr, &subscriber});
}

bool AttributeSubscriptions::dispatch()
{
    return subscriptions.poll([](const Subscription& s) { return s.notifier->getChangeCount(); },
                              [](const Subscription& s)
                              { s.subscriber->attributeChanged(*s.attribute); }) > 0;
}
