/*
 * Keeps a bounded log on disk and adds crash backtraces to it. Opening prepares the folder, cuts
 * an existing file to its tail and appends the system header; after that, messages go through
 * write(), which stamps them, to append(), which does the locked disk work. The header and the
 * closing line go to append() directly and so carry no time. The crash handler reaches the same
 * path through getInstance().
 */
#include "foundation/logging/LogFile.h"

#include "foundation/files/ReplaceWhole.h"
#include "foundation/memory/LazyInstance.h"
#include "foundation/settings/BaseFolders.h"
#include "foundation/settings/ProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <execinfo.h>

namespace logging
{
namespace
{
LazyInstance<LogFile> instance;

const char* const lineEnd = "\r\n";
} // namespace

LogFile::SystemFacts LogFile::SystemFacts::fromSystem()
{
    using S = juce::SystemStats;
    SystemFacts f;
    f.osName = S::getOperatingSystemName();
    f.is64Bit = S::isOperatingSystem64Bit();
    f.region = S::getUserRegion();
    f.language = S::getUserLanguage();
    f.cpuMHz = S::getCpuSpeedInMegahertz();
    f.numCpus = S::getNumCpus();
    f.memoryMB = S::getMemorySizeInMegabytes();

    // The order of this table is the order in which the header lists the features.
    const std::pair<bool, const char*> features[] = {
        {S::hasMMX(), "MMX"},   {S::has3DNow(), "3DNOW"}, {S::hasSSE(), "SSE"},     {S::hasSSE2(), "SSE2"},
        {S::hasSSE3(), "SSE3"}, {S::hasSSSE3(), "SSSE3"}, {S::hasSSE41(), "SSE41"}, {S::hasSSE42(), "SSE42"},
        {S::hasAVX(), "AVX"},   {S::hasAVX2(), "AVX2"},
    };

    for (auto& [present, name] : features)
        if (present)
            f.cpuFeatures.add(name);

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
            f.displays.add({d.totalArea, d.dpi, d.scale, d.isMain});

    return f;
}

juce::String LogFile::buildHeader(const SystemFacts& f)
{
    juce::String h;
    // The leading line break sets the block apart from whatever the file already ends with.
    h << lineEnd << juce::String::repeatedString("-", 80) << lineEnd;
    h << product::name << " " << product::versionText << lineEnd;
    h << "OS " << f.osName << (f.is64Bit ? " 64-bit" : "") << lineEnd;
    h << "REGION " << f.region << " language: " << f.language << lineEnd;
    h << "SYSTEM speed: " << f.cpuMHz << "Mhz cores: " << f.numCpus << " memory: " << f.memoryMB << "MB "
      << f.cpuFeatures.joinIntoString(" ") << lineEnd;

    int number = 1;

    for (auto& d : f.displays)
    {
        h << "DISPLAY " << number++ << " area: " << d.area.getX() << " " << d.area.getY() << " "
          << d.area.getWidth() << " " << d.area.getHeight() << " DPI: " << d.dpi << " scale: " << d.scale
          << (d.isMain ? " main" : "") << lineEnd;
    }

    return h;
}

// For 25 bytes and a limit of 10, the search starts at byte 15 and what precedes the first line
// break is dropped, so the result is at most 10 bytes.
void LogFile::cutToTail(const juce::File& file, juce::int64 limit)
{
    const auto length = file.getSize();

    if (length <= limit)
        return;

    juce::FileInputStream source(file);
    juce::BufferedInputStream in(source, 16384);

    const auto writeTail = [&](juce::OutputStream& out)
    {
        if (!source.openedOk())
            return false;

        in.setPosition(length - limit);
        char lineBreak = 0;

        while (!in.isExhausted())
        {
            // A zero byte ends the search as if no line break had been found, and the false
            // returned below then leaves the file as it was.
            const char c = in.readByte();

            if (c == 0)
                break;

            if (c == '\r' || c == '\n')
            {
                lineBreak = c;
                break;
            }
        }

        if (lineBreak == 0)
            return false;

        // The break that ended the search has been consumed, so it is written back first. For
        // "\r\n" that is the "\r", and the "\n" follows with the rest.
        out.writeByte(lineBreak);
        out.writeFromInputStream(in, -1);
        return true;
    };

    filesystem::replaceWhole(file, writeTail);
}

LogFile::LogFile(const juce::File& configFolder, Clock clockToUse, const SystemFacts& facts)
    : clock(std::move(clockToUse))
{
    auto folder = configFolder.getChildFile(".logs").getChildFile(product::maker);
    folder.createDirectory();
    file = folder.getChildFile(juce::String(product::name) + ".log");

    // The cut happens only at opening and before the header is appended, so the new header is kept
    // whole and the file may grow past the limit while in use.
    if (file.existsAsFile())
        cutToTail(file, tailLimit);
    else
        file.create();

    append(buildHeader(facts));
}

LogFile::~LogFile()
{
    append(juce::String("Closing log file") + lineEnd);

    instance.clear(this);
}

LogFile* LogFile::getInstance()
{
    return instance.get(
        []
        {
            return new LogFile(
                BaseFolders::fromEnvironment().config, [] { return juce::Time::getCurrentTime(); },
                SystemFacts::fromSystem());
        });
}

void LogFile::write(const juce::String& text)
{
    // The time is taken before append() waits for the lock, so lines from two threads may land in
    // a slightly different order from their times.
    append(clock().formatted("%d %b %Y %H:%M:%S") + " - " + text + lineEnd);
}

void LogFile::append(const juce::String& text)
{
    std::lock_guard<std::mutex> lock(writeLock);
    // JUCE opens an existing file positioned at its end, so each write appends.
    juce::FileOutputStream out(file, 256);

    if (!out.openedOk())
        return;

    // No UTF-16, no byte order mark, and the null leaves the "\r\n" in the text unchanged.
    out.writeText(text, false, false, nullptr);
    out.flush();
}

// The first frame follows the time on the message's line. The text already ends with a line break
// and write() adds another, so an empty line closes the block.
void writeBacktrace(LogFile& log)
{
    void* frames[128];
    const int count = backtrace(frames, 128);
    char** symbols = backtrace_symbols(frames, count);

    if (symbols == nullptr)
        return;

    juce::String text;

    for (int i = 0; i < count; ++i)
        text << juce::String::fromUTF8(symbols[i]) << lineEnd;

    // backtrace_symbols() allocates the array and its strings as one block, so a single free()
    // releases both.
    free(symbols);
    log.write(text);
}

namespace
{
void crashHandler(void*)
{
    // Null while the log is still being created, so a crash during that writes no backtrace.
    if (auto* log = LogFile::getInstance())
        writeBacktrace(*log);
}
} // namespace

void installCrashHandler()
{
    juce::SystemStats::setApplicationCrashHandler(crashHandler);
}

} // namespace logging
