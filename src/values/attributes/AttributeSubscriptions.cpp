#include "values/attributes/AttributeSubscriptions.h"

#include "values/attributes/AsyncNotifier.h"

#include <algorithm>
#include <stdexcept>

void AttributeSubscriptions::subscribe(Attribute& attribute, Subscriber& subscriber)
{
    auto* notifier = attribute.findNotifier<AsyncNotifier>();
    if (notifier == nullptr)
        throw std::invalid_argument("attribute has no asynchronous notifier");

    entries.push_back({&attribute, notifier, &subscriber, notifier->getChangeCount()});
    subscribed.insert({&attribute, &subscriber});
}

void AttributeSubscriptions::unsubscribe(Attribute& attribute, Subscriber& subscriber)
{
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const Entry& e)
                              { return e.attribute == &attribute && e.subscriber == &subscriber; });

    if (found == entries.end())
        return;

    entries.erase(found);
    subscribed.erase({&attribute, &subscriber});
}

bool AttributeSubscriptions::dispatch()
{
    if (entries.empty())
        return false;

    std::vector<Pair> changed;

    for (auto& entry : entries)
    {
        const auto count = entry.notifier->getChangeCount();

        if (count != entry.lastSeen)
        {
            entry.lastSeen = count;
            changed.emplace_back(entry.attribute, entry.subscriber);
        }
    }

    // Subscribers may unsubscribe others (or themselves) from their callbacks:
    // ask the set at each turn rather than trusting the collected list.
    for (auto& [attribute, subscriber] : changed)
        if (subscribed.count({attribute, subscriber}) != 0)
            subscriber->attributeChanged(*attribute);

    return !changed.empty();
}
