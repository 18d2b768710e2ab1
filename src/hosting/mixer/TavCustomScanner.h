#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class OutOfProcessScanner;
namespace logging
{
class InstanceLog;
}

/**
    Scans one plug-in file for the known plug-in list, in the program itself
    or, with the separate-process option, through the scan server quorlet.

    A server is asked at most twice per file. One that crashes, hangs past the
    reply time-out or has served 16 requests is ended and a fresh one started,
    so a faulty plug-in costs only its own file. The known list owns the
    scanner during a scan; destroying it ends its server. Scan thread, except
    construction and startServer at the start of a scan (message thread).
*/
class TavCustomScanner : public juce::KnownPluginList::CustomScanner
{
public:
    struct Settings
    {
        bool useSeparateProcess = false;
        logging::InstanceLog* log = nullptr;
        /** Gives the server program ready to start, installing it when needed; an empty file when it cannot.
         */
        std::function<juce::File()> installServer;
        /** How long one attempt waits for its reply. */
        double replyTimeoutMs = 32000.0;
        /** Called on the scan thread when no server can be started in mid-scan; the scan then stops. */
        std::function<void()> serverLost;
    };

    /** A server is asked to answer this many requests before a fresh one takes over. */
    static constexpr int requestsPerServer = 16;

    explicit TavCustomScanner(Settings settings);
    ~TavCustomScanner() override;

    /** Starts a server, ending the one before; true without the separate-process option. */
    bool startServer();

    bool findPluginTypesFor(juce::AudioPluginFormat& format,
                            juce::OwnedArray<juce::PluginDescription>& result,
                            const juce::String& fileOrIdentifier) override;

    void scanFinished() override {}

    /** The server's process id, 0 when none runs. */
    int getServerProcessId() const noexcept;

private:
    bool askServer(juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                   const juce::String& fileOrIdentifier);

    Settings settings;
    std::unique_ptr<OutOfProcessScanner> server;
    bool serverRunning = false;
};
