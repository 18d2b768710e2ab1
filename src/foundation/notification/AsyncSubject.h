#pragma once

#include "foundation/notification/AsyncObserver.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zu
{

class AsyncButler;

/**
    An observable whose changes any thread may signal.

    signalChange() counts the change and wakes the butler; the butler, polled on
    the message thread, dispatches every subject whose count moved, once per poll.

    Observer list discipline: an observer removed while a dispatch runs has its slot
    emptied in place (so the running dispatch keeps its indices) and the list is
    compacted when the outermost dispatch ends; an observer added meanwhile is first
    called by the next dispatch.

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
    void compact();

    std::atomic<AsyncButler*> butler{nullptr};
    std::atomic<std::int32_t> changeCount{0};
    std::vector<AsyncObserver*> observers;
    int dispatchDepth = 0;
    bool compactionPending = false;
};

} // namespace zu
