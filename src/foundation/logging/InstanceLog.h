#pragma once

#include "foundation/logging/LogFile.h"

#include <cstdint>

namespace logging
{
/** Writes one processor instance's messages into the log under its own
    prefix ("[0x" + id in lower-case hex + "]"), so that the lines of several
    plug-in instances in one host can be told apart. Logs "Instance started"
    when made and "Instance closed" when destroyed. Any thread but the audio
    thread; writes nothing when there is no log.
*/
class InstanceLog
{
public:
    /** Writes to the process-wide log; the id is the low 32 bits of the
        monotonic clock in microseconds.
    */
    InstanceLog();

    /** Writes to the given log (may be null) under the given id. */
    InstanceLog(LogFile* log, uint32_t id);

    ~InstanceLog();

    void log(const juce::String& text) const;

    uint32_t getId() const noexcept { return id; }
    const juce::String& getPrefix() const noexcept { return prefix; }

private:
    LogFile* logFile;
    bool useProcessLog = false;
    uint32_t id;
    juce::String prefix;

    JUCE_DECLARE_NON_COPYABLE(InstanceLog)
};

} // namespace logging
