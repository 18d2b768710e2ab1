/*
 * Pairs each subject with the change count last seen for it. A request only raises the
 * broadcaster's flag; the subjects are called later, from dispatchChanges().
 */
#include "foundation/notification/AsyncButler.h"

#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/notification/AsyncSubject.h"

namespace zu
{

AsyncButler::AsyncButler(AsyncBroadcaster* wakeUpToUse) : wakeUp(wakeUpToUse) {}

AsyncButler::~AsyncButler() = default;

void AsyncButler::addSubject(AsyncSubject* subject)
{
    subjects.add(subject, subject->getChangeCount());
}

void AsyncButler::removeSubject(AsyncSubject* subject)
{
    subjects.removeFirst(subject);
}

bool AsyncButler::isRegistered(AsyncSubject* subject) const
{
    return subjects.contains(subject);
}

void AsyncButler::requestDispatch() noexcept
{
    if (wakeUp != nullptr)
        wakeUp->triggerAsync();
}

bool AsyncButler::dispatchChanges()
{
    bool dispatched = false;

    // The poll stores the new counts before the first dispatch, so a subject that signals during
    // its own dispatch moves again and is left for the next poll.
    subjects.poll([](AsyncSubject* subject) { return subject->getChangeCount(); },
                  [&dispatched](AsyncSubject* subject)
                  {
                      subject->dispatch();
                      dispatched = true;
                  });

    return dispatched;
}

} // namespace zu
