#pragma once

#include "foundation/notification/ChangeCountDispatcher.h"

class AsyncBroadcaster;

namespace zu
{

class AsyncSubject;

/**
    Finds the AsyncSubjects whose change count moved and dispatches them.

    Subjects wake the butler from any thread through requestDispatch(), which raises
    the pending flag of its wake-up broadcaster; the listener of that broadcaster
    then calls dispatchChanges() on the message thread.

    Everything but requestDispatch() is message-thread only. The butler does not
    own its subjects and must outlive them.
*/
class AsyncButler
{
public:
    /** The wake-up broadcaster may be null (nothing is then raised); it is not owned. */
    explicit AsyncButler(AsyncBroadcaster* wakeUp);

    /** Releases the list; does not touch the subjects. */
    ~AsyncButler();

    AsyncButler(const AsyncButler&) = delete;
    AsyncButler& operator=(const AsyncButler&) = delete;

    /** Appends the subject with its current count, so earlier changes are not dispatched. */
    void addSubject(AsyncSubject* subject);

    /** Removes the first registration of the subject, keeping the order of the rest. */
    void removeSubject(AsyncSubject* subject);

    bool isRegistered(AsyncSubject* subject) const;

    /** Any thread, lock-free: raises the wake-up broadcaster's flag. */
    void requestDispatch() noexcept;

    /**
        Dispatches, once each, the subjects whose count moved since the last poll,
        skipping those removed by an earlier dispatch of this poll.
        Returns whether any subject was dispatched.
    */
    bool dispatchChanges();

private:
    AsyncBroadcaster* wakeUp;
    ChangeCountDispatcher<AsyncSubject*> subjects;
};

} // namespace zu
