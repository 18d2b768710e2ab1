#include "hosting/mixer/OutOfProcessScanner.h"

#include "foundation/logging/LogFile.h"
#include "hosting/mixer/ServerProcesses.h"

namespace
{
// These lines go to the program's log as they are, without an instance's prefix.
void logMaster(const juce::String& text)
{
    if (auto* log = logging::LogFile::getInstance())
        log->write("[MASTER] " + text);
}

// JUCE reports a lost connection twice: from the connection's thread, and from its ping thread by way of
// the message thread, which may still be inside the report while the scan thread deletes the scanner.
// The report runs under this lock and the destructor takes it before anything goes, so a report either
// ends before the scanner starts going or sees it closing. Static: it must outlive every scanner.
std::mutex& lifetimeMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

OutOfProcessScanner::~OutOfProcessScanner()
{
    {
        const std::lock_guard<std::mutex> lock(lifetimeMutex());
        closing.store(true, std::memory_order_release);
    }
    killWorkerProcess();

    // The goodbye above asks the server to leave; one whose plug-in hangs never hears it.
    serverprocesses::killAndReap(pid);
}

bool OutOfProcessScanner::launch(const juce::File& executable)
{
    // Without its id the server could not be ended for certain: such a launch counts as failed.
    pid = serverprocesses::launchWorker(*this, executable, "pluginscanner", 30000);
    return pid != 0;
}

bool OutOfProcessScanner::send(const scanprotocol::Request& request)
{
    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        lastRequest = request;
    }
    numRequests.fetch_add(1, std::memory_order_relaxed);
    return sendMessageToWorker(scanprotocol::encodeRequest(request));
}

std::optional<std::vector<juce::PluginDescription>>
OutOfProcessScanner::takeReply(const scanprotocol::Request& request)
{
    const std::lock_guard<std::mutex> lock(resultsMutex);
    for (auto it = replies.begin(); it != replies.end(); ++it)
        if (it->format == request.format && it->id == request.id)
        {
            auto descriptions = std::move(it->descriptions);
            replies.erase(it);
            return descriptions;
        }
    return std::nullopt;
}

void OutOfProcessScanner::handleMessageFromWorker(const juce::MemoryBlock& message)
{
    try
    {
        scanprotocol::Reply reply;
        const auto reading = scanprotocol::decodeReply(message, reply);
        if (reading == scanprotocol::ReplyReading::notAnObject)
            return;

        bool answersRequest = false;
        if (reading == scanprotocol::ReplyReading::valid)
        {
            const std::lock_guard<std::mutex> lock(requestMutex);
            answersRequest = lastRequest.has_value() && scanprotocol::answers(reply, *lastRequest);
        }

        {
            const std::lock_guard<std::mutex> lock(resultsMutex);
            if (answersRequest && replies.size() < maxQueuedReplies)
            {
                replies.push_back(std::move(reply));
                return;
            }
        }

        logMaster("received invalid packet");
    }
    catch (const std::exception& e)
    {
        logMaster(e.what());
    }
}

void OutOfProcessScanner::handleConnectionLost()
{
    const std::lock_guard<std::mutex> lifetime(lifetimeMutex());
    if (closing.load(std::memory_order_acquire))
        return;

    juce::String file;
    {
        const std::lock_guard<std::mutex> lock(requestMutex);
        if (lastRequest.has_value())
            file = lastRequest->id;
    }
    logMaster("lost connection scanning " + file);
    connectionLost.store(true, std::memory_order_release);
}
