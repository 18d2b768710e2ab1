#include "hosting/mixer/ServerProcesses.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace serverprocesses
{
namespace
{
// The system keeps this much of a process's name; an ended process keeps nothing else to be known by.
constexpr int maxShortNameLength = 15;

// A server that has not started its program by then is taken as failed.
constexpr juce::uint32 execLimitMs = 10000;

std::mutex launchMutex;

struct ProcessFacts
{
    pid_t parent = 0;
    char state = '?';
    juce::String shortName;
};

juce::File procFile(pid_t pid, const char* name)
{
    return juce::File("/proc/" + juce::String(pid) + "/" + name);
}

ProcessFacts readFacts(pid_t pid)
{
    // The short name in parentheses may hold blanks; the fields after its last ')' are fixed.
    const auto stat = procFile(pid, "stat").loadFileAsString();
    const auto rest = stat.fromLastOccurrenceOf(")", false, false).trim();
    auto fields = juce::StringArray::fromTokens(rest, " ", "");
    if (fields.size() < 2)
        return {};

    return {(pid_t)fields[1].getIntValue(), fields[0].isEmpty() ? '?' : (char)fields[0][0],
            stat.fromFirstOccurrenceOf("(", false, false).upToLastOccurrenceOf(")", false, false)};
}

bool isEnded(const ProcessFacts& facts)
{
    return facts.state == 'Z' || facts.state == 'X';
}

/** The children of this process, running or ended but not yet collected, lowest id first. */
std::vector<std::pair<pid_t, ProcessFacts>> listChildren()
{
    std::vector<std::pair<pid_t, ProcessFacts>> found;
    const auto self = getpid();

    for (const auto& entry :
         juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (!name.containsOnly("0123456789"))
            continue;

        const auto pid = (pid_t)name.getIntValue();
        auto facts = readFacts(pid);
        if (facts.parent == self)
            found.emplace_back(pid, std::move(facts));
    }

    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

/** The program a process was started with: the first word of its command line, which exec has replaced by
    the time it is the server's. A child that has not reached exec yet still shows ours.
*/
juce::String startedProgram(pid_t pid)
{
    juce::MemoryBlock commandLine;
    procFile(pid, "cmdline").loadFileAsData(commandLine);
    return juce::String::fromUTF8((const char*)commandLine.getData(),
                                  (int)strnlen((const char*)commandLine.getData(), commandLine.getSize()));
}

bool runs(pid_t pid, const juce::File& executable)
{
    return procFile(pid, "exe").getLinkedTarget() == executable.getLinkedTarget();
}

/** A server that has ended keeps only its short name; a running one shows the program it was started with.
    An ended child is known this way only once exec gave it the server's name.
*/
bool isServer(pid_t pid, const ProcessFacts& facts, const juce::File& executable)
{
    return isEnded(facts) ? facts.shortName == executable.getFileName().substring(0, maxShortNameLength)
                          : startedProgram(pid) == executable.getFullPathName();
}
} // namespace

pid_t launchWorker(juce::ChildProcessCoordinator& coordinator, const juce::File& executable,
                   const juce::String& commandLineId, int timeoutMs)
{
    const std::lock_guard<std::mutex> lock(launchMutex);

    std::vector<pid_t> before;
    for (const auto& [pid, facts] : listChildren())
        before.push_back(pid);

    // Plug-ins write to standard output freely; a pipe nobody reads would fill and stall the server.
    const bool launched = coordinator.launchWorkerProcess(executable, commandLineId, timeoutMs, 0);

    // JUCE starts the server with its full path as the first word. Any other child that appeared meanwhile
    // belongs to someone else; ours may still be between fork and exec, so look until it gets there. A
    // failed launch may have started a process too, and it is found all the same so that it can be ended.
    pid_t server = 0;
    const auto end = juce::Time::getMillisecondCounter() + execLimitMs;
    while (server == 0 && juce::Time::getMillisecondCounter() < end)
    {
        for (const auto& [pid, facts] : listChildren())
            if (std::find(before.begin(), before.end(), pid) == before.end() &&
                isServer(pid, facts, executable))
                server = pid;

        if (server == 0)
            juce::Thread::sleep(1);
    }

    if (launched)
        return server;

    killAndReap(server);
    return 0;
}

std::vector<pid_t> findChildren(const juce::File& executable, Ended ended)
{
    std::vector<pid_t> found;
    for (const auto& [pid, facts] : listChildren())
        if (isEnded(facts) ? ended == Ended::included && isServer(pid, facts, executable)
                           : runs(pid, executable))
            found.push_back(pid);

    return found;
}

void killAndReap(pid_t pid)
{
    if (pid <= 0)
        return;

    ::kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}

} // namespace serverprocesses
