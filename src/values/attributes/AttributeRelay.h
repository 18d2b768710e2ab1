#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <map>
#include <memory>

class AttributeSubscriptions;

/**
    One callback for an object that watches many attributes: the owner implements
    Listener, adds the attributes it watches and is told which one changed.

    add() listens through the attribute's first SyncNotifier, so the listener runs
    at once on the changing thread; addAsync() subscribes through its first
    AsyncNotifier and an AttributeSubscriptions, so the listener runs on the
    message thread at the next dispatch. Use addAsync() for attributes that change
    on the audio thread.

    Message thread only. Remove attributes (or destroy the relay) before they go
    away; the relay must not outlive the subscriptions it used.
*/
class AttributeRelay
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void attributeChanged(PersistableAttribute& changed) = 0;
    };

    /** The listener is not owned and must outlive the relay. */
    explicit AttributeRelay(Listener& listener);

    /** Unregisters and unsubscribes everything. */
    ~AttributeRelay();

    AttributeRelay(const AttributeRelay&) = delete;
    AttributeRelay& operator=(const AttributeRelay&) = delete;

    /** Watches synchronously; an attribute already watched stays as it is. Needs a SyncNotifier
     * (std::invalid_argument). */
    void add(PersistableAttribute& attribute);

    /** Watches through the subscriptions; an attribute already watched stays as it is. Needs an
     * AsyncNotifier. */
    void addAsync(PersistableAttribute& attribute, AttributeSubscriptions& subscriptions);

    /** Stops watching; nothing when the attribute is not watched. */
    void remove(PersistableAttribute& attribute);

    bool isWatching(const PersistableAttribute& attribute) const { return callbacks.count(&attribute) != 0; }

    /** Base of the per-attribute callbacks, which register in their constructor and unregister in their
     * destructor. */
    class NotifierCallback
    {
    public:
        NotifierCallback(PersistableAttribute& attribute, AttributeRelay& relay)
            : attribute(attribute), relay(relay)
        {
        }
        virtual ~NotifierCallback() = default;

        NotifierCallback(const NotifierCallback&) = delete;
        NotifierCallback& operator=(const NotifierCallback&) = delete;

    protected:
        void forward() { relay.listener.attributeChanged(attribute); }

        PersistableAttribute& attribute;
        AttributeRelay& relay;
    };

private:
    void enter(PersistableAttribute& attribute, std::unique_ptr<NotifierCallback> callback);

    Listener& listener;
    std::map<const PersistableAttribute*, std::unique_ptr<NotifierCallback>> callbacks;
};
