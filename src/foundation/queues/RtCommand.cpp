/*
 * Runs perform() before triggering the async callback, so complete() follows work that is already
 * done.
 */
#include "foundation/queues/RtCommand.h"

namespace rt
{

namespace
{
constexpr int completionIntervalMilliseconds = 30;
}

Command::Command() : AsyncCallback(completionIntervalMilliseconds) {}

void Command::execute()
{
    perform();
    triggerAsync();
}

void Command::handleAsyncCallback()
{
    complete();
}

} // namespace rt
