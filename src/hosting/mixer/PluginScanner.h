#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace filesystem
{
class FileSystem;
}
namespace logging
{
class InstanceLog;
}

namespace mixer
{

/**
    Scans the plug-in formats' search paths into the known plug-in list, one
    scan at a time, on its own thread "pluginscanner": in the program itself
    or, with the separate-process option, through the scan server quorlet.

    Every scan keeps a dead-man's-pedal file beside the plug-in cache: a file
    that took the program down while it was scanned is blocklisted by the
    next scan. Message thread, except where a member says otherwise.
*/
class PluginScanner
{
public:
    enum State
    {
        idle = 0,
        starting = 1,
        scanning = 2,
        cancelling = 3
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void scanStateChanged(PluginScanner& scanner, int newState) = 0;
    };

    /** The formats to scan, each with its search path, in scanning order. */
    using ScanJob = std::vector<std::pair<juce::AudioPluginFormat*, juce::FileSearchPath>>;

    /** Gives the scan server ready to start (installed from the program's resources), or an empty file. Scan
     * thread. */
    using ServerInstaller = std::function<juce::File(filesystem::FileSystem*, logging::InstanceLog*)>;

    /** Shows a warning to the user; the core passes the editor's alert. */
    using Alert = std::function<void(const juce::String&)>;

    /** What a scan needs besides its job; tests shorten the time-out and name their own server. */
    struct Services
    {
        ServerInstaller installServer;
        Alert showWarning;
        double replyTimeoutMs = 32000.0;
    };

    /** The list is the processor core's and must outlive the scanner. Without services no server
        can be installed and failures are not shown.
    */
    explicit PluginScanner(juce::KnownPluginList& knownPlugins);
    PluginScanner(juce::KnownPluginList& knownPlugins, Services services);

    /** Stops a running scan, waiting as long as it takes. */
    ~PluginScanner();

    /** Starts a scan of `job`; false only when the scan server could not be started (the user is told). */
    bool start(const ScanJob& job, bool useSeparateProcess, filesystem::FileSystem* library,
               logging::InstanceLog* log);

    /**
        Starts a scan of just these files (or identifiers) of the format, as start does with a job: in the
        program or through the scan server, with the same pedal file. Nothing else of the format's paths is
        scanned. False when a scan runs already or the scan server could not be started (the user is told).
    */
    bool startFiles(juce::AudioPluginFormat& format, const juce::StringArray& files, bool useSeparateProcess,
                    filesystem::FileSystem* library, logging::InstanceLog* log);

    /** Asks a running scan to stop after the file it is scanning. */
    void cancel();

    int getState() const noexcept { return state; }
    bool wasCancelled() const noexcept { return cancelled; }

    /** 0 to 1 over the whole job; 0 without a scan. Read every frame by the dialogs. */
    double getProgress() const;
    /** The plug-in scanned last; empty without a scan. */
    juce::String getCurrentPluginName() const;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** The text the user is shown when the scan server cannot be started. */
    static const char* const serverFailedMessage;

private:
    class ScanThread;

    void setState(int newState);
    void scanEnded();
    bool startScan(const ScanJob& job, const juce::StringArray& files, bool useSeparateProcess,
                   filesystem::FileSystem* library, logging::InstanceLog* log);

    juce::KnownPluginList& knownPlugins;
    Services services;
    ListenerList<Listener> listeners;
    std::unique_ptr<ScanThread> thread;
    int state = idle;
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE(PluginScanner)
};

/** The text after the last "/", else after the last backslash, else the whole text. */
juce::String lastPathComponent(const juce::String& path);

} // namespace mixer
