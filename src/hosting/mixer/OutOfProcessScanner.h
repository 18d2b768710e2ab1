#pragma once

#include "hosting/scanprotocol/ScanProtocol.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

/**
    One scan server process and the connection to it. The scan thread sends
    one request at a time and polls for its reply; JUCE's connection thread
    queues the replies. Only a reply to the request sent last is kept; every
    other message that parses as a JSON object is dropped with
    "[MASTER] received invalid packet" in the log.

    Destroying the object ends the process for certain, even one whose
    plug-in hangs, and collects it.
*/
class OutOfProcessScanner : public juce::ChildProcessCoordinator
{
public:
    OutOfProcessScanner() = default;
    ~OutOfProcessScanner() override;

    /** Starts `executable` with the command-line id "pluginscanner". Scan thread. */
    bool launch(const juce::File& executable);

    /** Sends `request`, which from now on is the one whose reply counts; false when it cannot be sent. */
    bool send(const scanprotocol::Request& request);

    /** The descriptions of the reply to `request`, once it has come; the reply leaves the queue. */
    std::optional<std::vector<juce::PluginDescription>> takeReply(const scanprotocol::Request& request);

    /** Set by the connection thread when the server went away. */
    bool isConnectionLost() const noexcept { return connectionLost.load(std::memory_order_acquire); }

    int getNumRequests() const noexcept { return numRequests.load(std::memory_order_relaxed); }

    /** The server's process id; 0 when none was started. */
    pid_t getProcessId() const noexcept { return pid; }

    /** The most replies kept waiting at once; only replies to the outstanding request are kept at all. */
    static constexpr size_t maxQueuedReplies = 16;

private:
    void handleMessageFromWorker(const juce::MemoryBlock& message) override;
    void handleConnectionLost() override;

    std::atomic<bool> connectionLost{false};
    std::atomic<bool> closing{false};

    std::mutex resultsMutex;
    std::vector<scanprotocol::Reply> replies;

    std::mutex requestMutex;
    std::optional<scanprotocol::Request> lastRequest;

    std::atomic<int> numRequests{0};
    pid_t pid = 0;

    JUCE_DECLARE_NON_COPYABLE(OutOfProcessScanner)
};
