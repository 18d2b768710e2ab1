/*
 * Runs a scan as a hand-over between the message thread and one worker. startScan() builds the
 * worker, starts the custom scanner's server, installs that scanner in the known list and only
 * then lets the worker run. The worker goes through the job format by format and file by file,
 * publishing progress under a mutex. Finished or cancelled, it leaves by the same exit and posts
 * an update to the message thread, which applies the pedal file, shows any warning and has the
 * owner delete the worker.
 */
#include "hosting/mixer/PluginScanner.h"

#include "hosting/PluginCache.h"
#include "hosting/mixer/TavCustomScanner.h"

namespace mixer
{

const char* const PluginScanner::serverFailedMessage =
    "Plug-in scanner server could not be started. Please ensure that no other program is stopping Tavrelion "
    "from running an external process, or disable the option `Plug-in Scanner > Use separate process for "
    "scanning`.";

class PluginScanner::ScanThread : public juce::Thread, private juce::AsyncUpdater
{
public:
    ScanThread(PluginScanner& ownerToTell, const ScanJob& jobToScan, const juce::StringArray& filesToScan,
               juce::File pedal)
        : juce::Thread("pluginscanner"), owner(ownerToTell), known(ownerToTell.knownPlugins),
          deadMansPedal(pedal), job(jobToScan), files(filesToScan)
    {
    }

    ~ScanThread() override
    {
        // Waits without limit for run() to return. The pending update is cancelled afterwards
        // because run() posts it as its last act; cancelled first, it could still be posted during
        // the wait.
        stopThread(-1);
        cancelPendingUpdate();
    }

    /** Scan thread: the custom scanner could not restart its server. */
    void markServerLost() { serverLost.store(true, std::memory_order_release); }

    double getProgress() const
    {
        const std::lock_guard<std::mutex> lock(progressMutex);
        return progress;
    }

    juce::String getPluginName() const
    {
        const std::lock_guard<std::mutex> lock(progressMutex);
        return name;
    }

private:
    void run() override
    {
        for (;;)
        {
            if (threadShouldExit())
            {
                // Deleting the custom scanner ends its server process.
                known.setCustomScanner(nullptr);
                directoryScanner.reset();
                triggerAsyncUpdate();
                return;
            }

            if (directoryScanner == nullptr)
            {
                if (formatIndex < (int)job.size())
                {
                    auto& [format, path] = job[(size_t)formatIndex];
                    directoryScanner = std::make_unique<juce::PluginDirectoryScanner>(
                        known, *format, path, true, deadMansPedal, false);
                    // A given list replaces what the constructor found under `path`; startFiles()
                    // passes an empty search path along with its list.
                    if (!files.isEmpty())
                        directoryScanner->setFilesOrIdentifiersToScan(files);
                }
                else
                {
                    signalThreadShouldExit();
                    continue;
                }
            }

            juce::String scanned;
            if (directoryScanner->scanNextFile(true, scanned))
            {
                // Each format counts for an equal share: with 2 formats, the second (index 1) half
                // done gives (1 + 0.5) / 2 = 0.75.
                const auto overall =
                    (float)((formatIndex + directoryScanner->getProgress()) / (double)job.size());
                const std::lock_guard<std::mutex> lock(progressMutex);
                progress = overall;
                name = scanned;
            }
            else
            {
                // After a lost server the files left failed for want of a server, not through any fault of
                // theirs.
                if (!serverLost.load(std::memory_order_acquire))
                    for (const auto& failed : directoryScanner->getFailedFiles())
                        known.addToBlacklist(failed);

                directoryScanner.reset();
                ++formatIndex;
            }
        }
    }

    void handleAsyncUpdate() override
    {
        // Entries left in the pedal file must reach the blocklist before the file is deleted, or
        // they would be lost.
        juce::PluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal(known, deadMansPedal);
        deadMansPedal.deleteFile();

        if (serverLost.load(std::memory_order_acquire) && owner.services.showWarning)
            owner.services.showWarning(serverFailedMessage);

        owner.scanEnded(); // deletes this thread object: nothing may follow
    }

    PluginScanner& owner;
    juce::KnownPluginList& known;
    const juce::File deadMansPedal;
    const ScanJob job;
    const juce::StringArray files;
    int formatIndex = 0;
    std::unique_ptr<juce::PluginDirectoryScanner> directoryScanner;
    mutable std::mutex progressMutex;
    double progress = 0.0;
    juce::String name;
    std::atomic<bool> serverLost{false};
};

PluginScanner::PluginScanner(juce::KnownPluginList& known) : PluginScanner(known, Services()) {}

PluginScanner::PluginScanner(juce::KnownPluginList& known, Services servicesToUse)
    : knownPlugins(known), services(std::move(servicesToUse))
{
}

PluginScanner::~PluginScanner()
{
    if (thread != nullptr)
        thread->signalThreadShouldExit();
    // Blocks until the worker has ended, and drops its pending update, so no scanEnded() can reach
    // a destroyed scanner. The list's custom scanner goes only after that, since the worker may be
    // using it.
    thread.reset();
    knownPlugins.setCustomScanner(nullptr);
}

bool PluginScanner::start(const ScanJob& job, bool useSeparateProcess, filesystem::FileSystem* library,
                          logging::InstanceLog* log)
{
    return startScan(job, {}, useSeparateProcess, library, log);
}

bool PluginScanner::startFiles(juce::AudioPluginFormat& format, const juce::StringArray& files,
                               bool useSeparateProcess, filesystem::FileSystem* library,
                               logging::InstanceLog* log)
{
    // A second scan would take the known list's custom scanner from the running one.
    if (state != idle || files.isEmpty())
        return false;
    return startScan({{&format, juce::FileSearchPath()}}, files, useSeparateProcess, library, log);
}

bool PluginScanner::startScan(const ScanJob& job, const juce::StringArray& files, bool useSeparateProcess,
                              filesystem::FileSystem* library, logging::InstanceLog* log)
{
    cancelled = false;
    // An empty job counts as success, with no state change and no thread.
    if (job.empty())
        return true;

    setState(starting);

    thread.reset();
    // Made before the server is started because the serverLost callback below needs its address;
    // it does not run until startThread().
    thread = std::make_unique<ScanThread>(*this, job, files, pluginPedalFile());

    TavCustomScanner::Settings settings;
    settings.useSeparateProcess = useSeparateProcess;
    settings.log = log;
    if (services.installServer)
        settings.installServer = [install = services.installServer, library, log]
        { return install(library, log); };
    settings.replyTimeoutMs = services.replyTimeoutMs;
    // The raw pointer holds because run() removes the custom scanner from the list before it ends,
    // and the thread object outlives run().
    settings.serverLost = [scanThread = thread.get()] { scanThread->markServerLost(); };

    auto custom = std::make_unique<TavCustomScanner>(std::move(settings));
    if (!custom->startServer())
    {
        custom.reset();
        setState(idle);
        if (services.showWarning)
            services.showWarning(serverFailedMessage);
        return false;
    }

    knownPlugins.setCustomScanner(std::move(custom));
    thread->startThread();
    // Even a scan that ends at once reports idle after this, because its end arrives by a message
    // to this same thread.
    setState(scanning);
    return true;
}

// Does not wait: a running scan goes back to idle later, through scanEnded(). `cancelled` stays
// set until the next start.
void PluginScanner::cancel()
{
    cancelled = true;
    setState(cancelling);
    if (thread != nullptr)
        thread->signalThreadShouldExit();
}

double PluginScanner::getProgress() const
{
    return thread != nullptr ? thread->getProgress() : 0.0;
}

juce::String PluginScanner::getCurrentPluginName() const
{
    return thread != nullptr ? thread->getPluginName() : juce::String();
}

void PluginScanner::setState(int newState)
{
    state = newState;
    listeners.call([this, newState](Listener& listener) { listener.scanStateChanged(*this, newState); });
}

void PluginScanner::scanEnded()
{
    // The worker is gone before listeners hear of idle, so getProgress() already reads 0 and the
    // plug-in name is empty in their callbacks.
    thread.reset();
    setState(idle);
}

// A "/" wins over a backslash when both occur: "a/b\c" gives "b\c". Text ending in the separator
// used gives an empty result.
juce::String lastPathComponent(const juce::String& path)
{
    if (path.containsChar('/'))
        return path.fromLastOccurrenceOf("/", false, false);
    if (path.containsChar('\\'))
        return path.fromLastOccurrenceOf("\\", false, false);
    return path;
}

} // namespace mixer
