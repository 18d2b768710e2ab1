#pragma once

#include "values/attributes/AttributeRelay.h"

class AttributeSubscriptions;
class Broadcaster;

/**
    How an attribute controller hears of changes of its attribute: a short-lived
    value handed to the controller's constructor, which registers the attribute
    with the controller's relay through watch() and keeps nothing of it.

    Rows are widgets, and widgets live on the message thread. An attribute that
    mappings, scripts or the audio thread change carries an AsyncNotifier; such
    an attribute is watched through the editor's AttributeSubscriptions, which
    the editor dispatches on the message thread, never synchronously.
*/
class Notification
{
public:
    virtual ~Notification() = default;
    virtual void watch(PersistableAttribute& attribute, AttributeRelay& relay) const = 0;
};

/**
    Changes reach the controller at once, on the thread that made them. Given the
    editor's subscriptions, an attribute that may change on any thread (one that
    carries an AsyncNotifier) is watched through them instead. An attribute
    without a SyncNotifier is refused (std::invalid_argument from the relay);
    a change reported synchronously off the message thread is not passed on
    (broadcastOnMessageThread).
*/
class SyncNotification : public Notification
{
public:
    SyncNotification() = default;
    explicit SyncNotification(AttributeSubscriptions& anyThreadSubscriptions)
        : subscriptions(&anyThreadSubscriptions)
    {
    }

    void watch(PersistableAttribute& attribute, AttributeRelay& relay) const override;

private:
    AttributeSubscriptions* subscriptions = nullptr;
};

/**
    Changes reach the controller on the message thread when the editor next
    dispatches its subscriptions (every 33 ms); several changes in between give
    one call. Rows whose attributes mappings, scripts or the audio thread change
    use this.
*/
class AsyncNotification : public Notification
{
public:
    explicit AsyncNotification(AttributeSubscriptions& subscriptions) : subscriptions(subscriptions) {}

    void watch(PersistableAttribute& attribute, AttributeRelay& relay) const override;

private:
    AttributeSubscriptions& subscriptions;
};

/**
    Broadcasts on the message thread only: a controller told of a change on any
    other thread passes nothing on from there, so that no widget code runs off
    the message thread. Without a message manager (plain model tests) it always
    broadcasts.
*/
void broadcastOnMessageThread(Broadcaster& controller);
