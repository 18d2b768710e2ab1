#pragma once

#include "foundation/notification/AsyncCallback.h"

namespace rt
{

/**
    Work that the message thread prepares, the audio thread performs at a block
    boundary, and the message thread completes afterwards.

    Made on the message thread (its 30 ms timer starts at once) and handed to a
    CommandQueue; the audio thread calls execute(), which runs perform() and raises
    the pending flag, so that complete() runs on the message thread within one
    timer interval. The queue deletes the command once the audio thread has moved
    past it; a command deleted before its timer saw the flag is not completed here,
    so a subclass whose completion must happen does it in its own destructor.
*/
class Command : public AsyncCallback
{
public:
    /** Message thread. */
    Command();

    /** Audio thread: perform(), then raise the flag for complete(). */
    void execute();

    /** Audio thread: the real-time half. Must not allocate, lock or block. */
    virtual void perform() {}

    /** Message thread: the completing half. */
    virtual void complete() {}

protected:
    void handleAsyncCallback() override;
};

} // namespace rt
