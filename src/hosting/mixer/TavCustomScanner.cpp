#include "hosting/mixer/TavCustomScanner.h"

#include "hosting/mixer/OutOfProcessScanner.h"

#include <cstdlib>

TavCustomScanner::TavCustomScanner(Settings settingsToUse) : settings(std::move(settingsToUse)) {}

TavCustomScanner::~TavCustomScanner() = default;

bool TavCustomScanner::startServer()
{
    if (!settings.useSeparateProcess)
        return true;

    server.reset();
    serverRunning = false;

    const char* sandbox = std::getenv("APP_SANDBOX_CONTAINER_ID");
    if (sandbox != nullptr && *sandbox != 0)
        return false;

    const auto executable = settings.installServer ? settings.installServer() : juce::File();
    if (executable == juce::File() || !executable.existsAsFile() || !executable.setExecutePermission(true))
        return false;

    server = std::make_unique<OutOfProcessScanner>();
    serverRunning = server->launch(executable);
    return serverRunning;
}

int TavCustomScanner::getServerProcessId() const noexcept
{
    return server != nullptr ? (int)server->getProcessId() : 0;
}

bool TavCustomScanner::findPluginTypesFor(juce::AudioPluginFormat& format,
                                          juce::OwnedArray<juce::PluginDescription>& result,
                                          const juce::String& fileOrIdentifier)
{
    if (!settings.useSeparateProcess)
    {
        server.reset();
        format.findAllTypesForFile(result, fileOrIdentifier);
        return true;
    }

    if (!serverRunning)
        return false;

    return askServer(format, result, fileOrIdentifier);
}

bool TavCustomScanner::askServer(juce::AudioPluginFormat& format,
                                 juce::OwnedArray<juce::PluginDescription>& result,
                                 const juce::String& fileOrIdentifier)
{
    const scanprotocol::Request request{format.getName(), fileOrIdentifier};

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (server == nullptr || server->isConnectionLost() || server->getNumRequests() >= requestsPerServer)
            if (!startServer())
            {
                // Without a server every later file would fail too and be blocklisted for nothing: stop the
                // scan here and leave this file and the rest as they are.
                if (settings.serverLost)
                    settings.serverLost();
                if (auto* thread = juce::Thread::getCurrentThread())
                    thread->signalThreadShouldExit();
                return true;
            }

        if (server->send(request))
        {
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + settings.replyTimeoutMs;
            while (juce::Time::getMillisecondCounterHiRes() < deadline && !server->isConnectionLost())
            {
                if (auto descriptions = server->takeReply(request))
                {
                    for (const auto& description : *descriptions)
                        result.add(new juce::PluginDescription(description));
                    return true;
                }
                juce::Thread::sleep(5);
            }
        }

        // A server that crashed, hung or could not be written to is ended; the next attempt and the next
        // file get a fresh one, so a hanging plug-in costs only its own file.
        server.reset();
    }

    return false;
}
