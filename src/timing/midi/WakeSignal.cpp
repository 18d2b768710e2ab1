/*
 * Builds a timed wait on a semaphore, with the deadline on the monotonic clock so that wall-clock
 * changes cannot shift it.
 */
#include "timing/midi/WakeSignal.h"

#include <cerrno>
#include <ctime>

WakeSignal::WakeSignal() noexcept
{
    sem_init(&semaphore, 0, 0);
}

WakeSignal::~WakeSignal()
{
    sem_destroy(&semaphore);
}

void WakeSignal::signal() noexcept
{
    sem_post(&semaphore);
}

bool WakeSignal::waitFor(int milliseconds) noexcept
{
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;

    // Nanoseconds must stay below one second: 0.8 s plus 1500 ms gives 1 s and 1300000000 ns,
    // carried to 2.3 s.
    if (until.tv_nsec >= 1000000000L)
    {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }

    for (;;)
    {
        if (sem_clockwait(&semaphore, CLOCK_MONOTONIC, &until) == 0)
            return true;

        if (errno != EINTR)
            return false;
    }
}
