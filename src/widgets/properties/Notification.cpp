/*
 * Decides on which route an attribute's changes reach a controller: directly through the relay, or
 * with the next dispatch of the subscriptions.
 */
#include "widgets/properties/Notification.h"

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/AsyncNotifier.h"

#include <juce_events/juce_events.h>

void SyncNotification::watch(PersistableAttribute& attribute, AttributeRelay& relay) const
{
    // The later route needs both the subscriptions and an AsyncNotifier on the attribute; if
    // either is absent, the relay watches it directly.
    if (subscriptions != nullptr && attribute.findNotifier<AsyncNotifier>() != nullptr)
        relay.addAsync(attribute, *subscriptions);
    else
        relay.add(attribute);
}

void AsyncNotification::watch(PersistableAttribute& attribute, AttributeRelay& relay) const
{
    relay.addAsync(attribute, subscriptions);
}

void broadcastOnMessageThread(Broadcaster& controller)
{
    // Reads the message manager's thread id only: safe, lock-free and allocation-free from any thread.
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating())
        if (!messages->isThisTheMessageThread())
            return;

    controller.broadcast();
}
