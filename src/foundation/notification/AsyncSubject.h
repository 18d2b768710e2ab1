#pragma once

#include "foundation/notification/AsyncObserver.h"
#include "foundation/notification/ListenerList.h"

#include <atomic>
#include <cstdint>

namespace zu
{

class AsyncButler;

/**
    An observable whose changes any thread may signal.

    signalChange() counts the change and wakes the butler; the butler, polled on
    the message thread, dispatches every subject whose count moved, once per poll.

    The observers are a ListenerList: one removed while a dispatch runs is not
    called again; one added meanwhile is first called by the next dispatch.

    Everything but signalChange() and getChangeCount() is message-thread only.
*/
class AsyncSubject
{
public:
    /** Not registered with any butler: signals are ignored until setButler(). */
    AsyncSubject();

    /** Registers with the butler at once. */
    explicit AsyncSubject(AsyncButler& butler);

    /** Unregisters from its butler, which must still exist; notifies nobody. */
    virtual ~AsyncSubject();

    AsyncSubject(const AsyncSubject&) = delete;
    AsyncSubject& operator=(const AsyncSubject&) = delete;

    /** Leaves the old butler, then registers with the new one (null: none). */
    void setButler(AsyncButler* newButler);

    /** Any thread, lock-free: counts the change and wakes the butler; nothing without a butler. */
    void signalChange() noexcept;

    int getChangeCount() const noexcept;

    /** Appends; no duplicate check. Never pass null. */
    void addObserver(AsyncObserver* observer);

    /** Removes every registration of the observer (see the class note for removal during a dispatch). */
    void removeObserver(AsyncObserver* observer);

    /** Calls the observers registered when it starts and still registered at their turn. */
    void dispatch();

private:
    std::atomic<AsyncButler*> butler{nullptr};
    std::atomic<std::int32_t> changeCount{0};
    ListenerList<AsyncObserver> observers;
};

} // namespace zu
