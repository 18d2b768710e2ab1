// quorlet: the plug-in scan server. The program starts it as a child process
// and sends it one plug-in file at a time; a plug-in that crashes or hangs
// while it is loaded here costs only this process.

#include "hosting/scanprotocol/ScanProtocol.h"
#include "hosting/scanprotocol/ScanServerMain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <deque>
#include <mutex>

namespace
{
// The program sends at most 16 requests to one server; anything beyond is not the program talking.
constexpr size_t maxPendingRequests = 16;

class ScanServer final : public juce::ChildProcessWorker, private juce::Thread
{
public:
    ScanServer() : juce::Thread("quorlet-scan") { formats.addDefaultFormats(); }

    ~ScanServer() override
    {
        signalThreadShouldExit();
        notify();
        stopThread(-1);
    }

    void handleConnectionMade() override { startThread(); }

    void handleMessageFromCoordinator(const juce::MemoryBlock& message) override
    {
        auto request = scanprotocol::decodeRequest(message);
        if (!request.has_value())
            return;

        {
            const std::lock_guard<std::mutex> lock(pendingMutex);
            if (pending.size() >= maxPendingRequests)
                return;
            pending.push_back(*request);
        }
        notify();
    }

    void handleConnectionLost() override
    {
        // Nobody waits for our answers any more. Leave at once: the scan thread may sit in a plug-in
        // that never returns, and a clean shutdown would wait for it.
        std::_Exit(0);
    }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            std::optional<scanprotocol::Request> request;
            {
                const std::lock_guard<std::mutex> lock(pendingMutex);
                if (!pending.empty())
                {
                    request = pending.front();
                    pending.pop_front();
                }
            }

            if (request.has_value())
                sendMessageToCoordinator(scanprotocol::encodeReply(scan(*request)));
            else
                wait(-1);
        }
    }

    scanprotocol::Reply scan(const scanprotocol::Request& request)
    {
        scanprotocol::Reply reply{request.format, request.id, {}};
        for (auto* format : formats.getFormats())
            if (format->getName() == request.format)
            {
                juce::OwnedArray<juce::PluginDescription> found;
                format->findAllTypesForFile(found, request.id);
                for (auto* description : found)
                    reply.descriptions.push_back(*description);
            }
        return reply;
    }

    juce::AudioPluginFormatManager formats;
    std::mutex pendingMutex;
    std::deque<scanprotocol::Request> pending;
};
} // namespace

int main(int argc, char* argv[])
{
    return scanprotocol::runScanServer<ScanServer>(argc, argv);
}
