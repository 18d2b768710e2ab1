#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <mutex>

namespace logging
{
/** The per-user log file, shared by every instance in every process.

    Lives at <configuration folder>/.logs/Sorvix/Tavrelion.log. Opening it cuts
    a file larger than 1 MiB to its last 1 MiB (from a line break) and appends
    a header block describing the system; every write opens, appends, flushes
    and closes, under one mutex, so lines are on disk when write returns and
    never interleave. Nothing here reports an error: logging never stops the
    caller. Any thread may log except the audio thread (writes touch the disk).
*/
class LogFile : public juce::DeletedAtShutdown
{
public:
    /** What the header block tells about the machine. */
    struct SystemFacts
    {
        struct Display
        {
            juce::Rectangle<int> area;
            double dpi = 0.0;
            double scale = 1.0;
            bool isMain = false;
        };

        juce::String osName;
        bool is64Bit = false;
        juce::String region, language;
        int cpuMHz = 0, numCpus = 0, memoryMB = 0;
        juce::StringArray cpuFeatures; // in the order the header lists them
        juce::Array<Display> displays;

        /** Asks the system; displays are listed only when a message manager
            exists (asking for them would otherwise start the windowing system).
        */
        static SystemFacts fromSystem();
    };

    using Clock = std::function<juce::Time()>;

    /** Opens (and creates) the log below configFolder, cuts it to its tail and
        appends the header. The singleton uses the user's configuration folder,
        the system clock and the system's facts; tests make their own.
    */
    LogFile(const juce::File& configFolder, Clock clock, const SystemFacts& facts);

    /** Writes "Closing log file" and, for the singleton, clears its pointer. */
    ~LogFile() override;

    /** The process-wide log, created on first use; null while its creation is
        already under way (a re-entrant call), in which case callers write
        nothing.
    */
    static LogFile* getInstance();

    /** Appends one message line: time, " - ", text, "\r\n". */
    void write(const juce::String& text);

    const juce::File& getFile() const noexcept { return file; }

    /** The header block as written at opening. */
    static juce::String buildHeader(const SystemFacts& facts);

    /** Keeps only the part of a file larger than limit bytes that follows the
        first line break within its last limit bytes. A tail without a line
        break, or a failure on the way, leaves the file as it was; the old file
        is replaced only by a complete new one.
    */
    static void cutToTail(const juce::File& file, juce::int64 limit);

    static constexpr juce::int64 tailLimit = 1048576;

private:
    void append(const juce::String& text);

    std::mutex writeLock;
    juce::File file;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE(LogFile)
};

/** Registers the crash handler with JUCE: on a crash it writes the stack
    backtrace into the log (creating the log if needed).
*/
void installCrashHandler();

/** Writes the current stack backtrace (at most 128 frames, one per line, each
    ended by "\r\n") as one message line. The crash handler's work.
*/
void writeBacktrace(LogFile& log);

} // namespace logging
