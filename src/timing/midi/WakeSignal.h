#pragma once

#include <semaphore.h>

/**
    Wakes a sleeping thread without a lock: signal() is a semaphore post, safe
    on the audio thread; waitFor() sleeps until a signal or the timeout. Extra
    signals only shorten later waits.
*/
class WakeSignal
{
public:
    WakeSignal() noexcept;
    ~WakeSignal();

    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void signal() noexcept;
    /** True when woken by a signal, false when the time ran out. */
    bool waitFor(int milliseconds) noexcept;

private:
    sem_t semaphore;
};
