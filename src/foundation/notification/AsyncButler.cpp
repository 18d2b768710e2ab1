#include "foundation/notification/AsyncButler.h"

#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/notification/AsyncSubject.h"

#include <algorithm>

namespace zu
{

AsyncButler::AsyncButler(AsyncBroadcaster* wakeUpToUse) : wakeUp(wakeUpToUse) {}

AsyncButler::~AsyncButler() = default;

void AsyncButler::addSubject(AsyncSubject* subject)
{
    subjects.emplace_back(subject->getChangeCount(), subject);
}

void AsyncButler::removeSubject(AsyncSubject* subject)
{
    auto found = std::find_if(subjects.begin(), subjects.end(),
                              [subject](const auto& entry) { return entry.second == subject; });

    if (found != subjects.end())
        subjects.erase(found);
}

bool AsyncButler::isRegistered(AsyncSubject* subject) const
{
    return std::any_of(subjects.begin(), subjects.end(),
                       [subject](const auto& entry) { return entry.second == subject; });
}

void AsyncButler::requestDispatch() noexcept
{
    if (wakeUp != nullptr)
        wakeUp->triggerAsync();
}

bool AsyncButler::dispatchChanges()
{
    std::vector<AsyncSubject*> changed;

    for (auto& [lastSeen, subject] : subjects)
    {
        const auto count = subject->getChangeCount();

        if (count != lastSeen)
        {
            lastSeen = count;
            changed.push_back(subject);
        }
    }

    bool dispatched = false;

    for (auto* subject : changed)
    {
        if (isRegistered(subject))
        {
            subject->dispatch();
            dispatched = true;
        }
    }

    return dispatched;
}

} // namespace zu
