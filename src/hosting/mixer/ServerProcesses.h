#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <vector>

/**
    The scan server's processes as the operating system sees them. JUCE's
    child-process connection neither tells the child's id nor ends a child
    that no longer listens, so the scanner finds its server among this
    process's children by executable and ends it itself. Linux /proc; any thread.
*/
namespace serverprocesses
{

/** The running children of this process (zombies excluded) whose executable is `executable`, lowest id first.
 */
std::vector<pid_t> findChildren(const juce::File& executable);

/** Ends the child `pid` at once and collects its exit status, so that it leaves no zombie. */
void killAndReap(pid_t pid);

/** Every child of this process, running or ended but not yet collected, lowest id first. */
std::vector<pid_t> listChildren();

} // namespace serverprocesses
