#pragma once

#include <juce_events/juce_events.h>

#include <sys/types.h>

#include <vector>

/**
    The scan server's processes as the operating system sees them. JUCE's
    child-process connection neither tells the child's id nor ends or collects
    a child that no longer listens, so the scanner finds its server among this
    process's children and ends it itself. Other code in the program (JUCE's
    own display and theme queries among it) starts children too: a server is
    recognised by its command line, never by being the child that happened to
    appear. Linux /proc; any thread.
*/
namespace serverprocesses
{

/** Launches `executable` as the worker of `coordinator` with `commandLineId` and gives the id of the process
    that now runs it; 0 when the launch failed or no such process appeared. Launches through here are
    serialised, so a server that appears belongs to the launch that waits for it.
*/
pid_t launchWorker(juce::ChildProcessCoordinator& coordinator, const juce::File& executable,
                   const juce::String& commandLineId, int timeoutMs);

/** Whether a child that has ended but is not yet collected counts. */
enum class Ended
{
    excluded,
    included
};

/** The children of this process that run `executable`, lowest id first. An ended child is known only by its
    short name, which the system cuts to 15 characters.
*/
std::vector<pid_t> findChildren(const juce::File& executable, Ended ended = Ended::excluded);

/** Ends the child `pid` at once and collects its exit status, so that it leaves no zombie. */
void killAndReap(pid_t pid);

} // namespace serverprocesses
