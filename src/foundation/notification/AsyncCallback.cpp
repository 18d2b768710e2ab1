/*
 * Turns a flag raised on any thread into handler calls from a timer.
 */
#include "foundation/notification/AsyncCallback.h"

AsyncCallback::AsyncCallback(int intervalMilliseconds)
{
    startTimer(intervalMilliseconds);
}

AsyncCallback::~AsyncCallback()
{
    stopTimer();
}

void AsyncCallback::triggerAsync() noexcept
{
    pending.store(1, std::memory_order_seq_cst);
}

bool AsyncCallback::deliverIfPending()
{
    // Cleared before the handler runs, so a trigger during the call stays pending.
    if (pending.exchange(0, std::memory_order_seq_cst) == 0)
        return false;

    handleAsyncCallback();
    return true;
}

void AsyncCallback::timerCallback()
{
    deliverIfPending();
}
