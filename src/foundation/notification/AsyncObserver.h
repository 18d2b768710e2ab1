#pragma once

namespace zu
{

class AsyncSubject;

/** Watches AsyncSubjects; called on the message thread when the butler dispatches them. */
class AsyncObserver
{
public:
    /** Does not unregister: remove the observer from its subjects before destroying it. */
    virtual ~AsyncObserver() = default;

    virtual void asyncSubjectChanged(AsyncSubject& subject) = 0;
};

} // namespace zu
