#pragma once

#include "foundation/notification/ChangeCountDispatcher.h"
#include "values/attributes/Attribute.h"

class AsyncNotifier;

/**
    The editor's registry of watchers of attributes that may change on any
    thread. Each subscription remembers the change count of the attribute's first
    AsyncNotifier; dispatch() calls each subscriber whose attribute's count moved,
    once however many changes happened.

    Message thread only. The editor owns one for its whole life and dispatches
    whenever the core's asynchronous broadcaster fires.
*/
class AttributeSubscriptions
{
public:
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;

        /** Message thread, from dispatch(). */
        virtual void attributeChanged(Attribute& changed) = 0;
    };

    AttributeSubscriptions() = default;
    AttributeSubscriptions(const AttributeSubscriptions&) = delete;
    AttributeSubscriptions& operator=(const AttributeSubscriptions&) = delete;

    /**
        Starts watching from the current count, so earlier changes are not reported.
        The attribute must carry an AsyncNotifier (std::invalid_argument otherwise).
    */
    void subscribe(Attribute& attribute, Subscriber& subscriber);

    /** Removes the first matching subscription; nothing when there is none. */
    void unsubscribe(Attribute& attribute, Subscriber& subscriber);

    /**
        Calls every subscriber whose attribute's count moved since it last looked,
        in subscription order, skipping pairs unsubscribed meanwhile. True when any
        count had moved.
    */
    bool dispatch();

private:
    struct Subscription
    {
        // The notifier follows from the attribute.
        bool operator==(const Subscription& other) const noexcept
        {
            return attribute == other.attribute && subscriber == other.subscriber;
        }

        Attribute* attribute;
        AsyncNotifier* notifier;
        Subscriber* subscriber;
    };

    ChangeCountDispatcher<Subscription> subscriptions;
};
