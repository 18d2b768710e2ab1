#include "hosting/mixer/ServerProcesses.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace serverprocesses
{
namespace
{
struct ProcessFacts
{
    pid_t parent = 0;
    char state = '?';
};

ProcessFacts readFacts(pid_t pid)
{
    // The command name in parentheses may hold blanks; the fields after its last ')' are fixed.
    const auto stat = juce::File("/proc/" + juce::String(pid) + "/stat").loadFileAsString();
    const auto rest = stat.fromLastOccurrenceOf(")", false, false).trim();
    auto fields = juce::StringArray::fromTokens(rest, " ", "");
    if (fields.size() < 2)
        return {};

    return {(pid_t)fields[1].getIntValue(), fields[0].isEmpty() ? '?' : (char)fields[0][0]};
}

bool runs(pid_t pid, const juce::File& executable)
{
    return juce::File("/proc/" + juce::String(pid) + "/exe").getLinkedTarget() == executable;
}

template <typename Wanted>
std::vector<pid_t> childrenWhere(const juce::File& executable, Wanted wanted)
{
    std::vector<pid_t> found;
    const auto self = getpid();

    for (const auto& entry :
         juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (!name.containsOnly("0123456789"))
            continue;

        const auto pid = (pid_t)name.getIntValue();
        const auto facts = readFacts(pid);
        if (facts.parent == self && wanted(facts) && (executable == juce::File() || runs(pid, executable)))
            found.push_back(pid);
    }

    std::sort(found.begin(), found.end());
    return found;
}
} // namespace

std::vector<pid_t> findChildren(const juce::File& executable)
{
    return childrenWhere(executable, [](const ProcessFacts& facts) { return facts.state != 'Z'; });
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

std::vector<pid_t> listChildren()
{
    return childrenWhere({}, [](const ProcessFacts&) { return true; });
}

} // namespace serverprocesses
