#include "foundation/logging/InstanceLog.h"

namespace logging
{
namespace
{
uint32_t microsecondClock()
{
    const auto ticks = juce::Time::getHighResolutionTicks();
    const auto perSecond = juce::Time::getHighResolutionTicksPerSecond();
    return (uint32_t)(uint64_t)((double)ticks * 1.0e6 / (double)perSecond);
}
} // namespace

InstanceLog::InstanceLog() : InstanceLog(nullptr, microsecondClock())
{
    useProcessLog = true;
    log("Instance started");
}

InstanceLog::InstanceLog(LogFile* log, uint32_t instanceId)
    : logFile(log), id(instanceId), prefix("[0x" + juce::String::toHexString((juce::int64)instanceId) + "]")
{
    if (logFile != nullptr)
        this->log("Instance started");
}

InstanceLog::~InstanceLog()
{
    log("Instance closed");
}

void InstanceLog::log(const juce::String& text) const
{
    // The process-wide log is fetched on every write: it is deleted at
    // shutdown and made again by the next writer.
    if (auto* target = useProcessLog ? LogFile::getInstance() : logFile)
        target->write(prefix + " " + text);
}

} // namespace logging
