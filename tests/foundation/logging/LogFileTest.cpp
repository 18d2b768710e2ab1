/*
 * Tests the log file with a fixed clock and fixed system facts, so that whole files can be
 * compared character by character. Opening a log cuts an oversized file to its tail and appends a
 * header; messages follow with a time, and destroying the log adds a closing line. Most tests give
 * each log its own temporary folder and take off the header before comparing. The process-wide log
 * is the exception and uses the test home folder.
 */
#include "TempFolder.h"

#include "foundation/logging/InstanceLog.h"
#include "foundation/logging/LogFile.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Two displays that differ in position, scale and main flag, so each part of a display line has
// something to show.
logging::LogFile::SystemFacts fixedFacts()
{
    logging::LogFile::SystemFacts f;
    f.osName = "Linux";
    f.is64Bit = true;
    f.region = "GB";
    f.language = "en";
    f.cpuMHz = 2400;
    f.numCpus = 8;
    f.memoryMB = 16000;
    f.cpuFeatures = {"MMX", "SSE", "SSE2", "AVX"};
    f.displays.add({{0, 0, 1920, 1080}, 96.0, 1.0, true});
    f.displays.add({{1920, 0, 1280, 1024}, 144.0, 1.5, false});
    return f;
}

// Passed to the log as its clock. Months count from 0 in juce::Time, so 11 is the "Dec" in the
// expected lines.
juce::Time fixedTime()
{
    return juce::Time(2026, 11, 16, 9, 5, 7);
}

juce::File logIn(const TempFolder& config)
{
    return config / ".logs/Sorvix/Tavrelion.log";
}

// Built by the same code the log uses. Only the first test compares it with literal text, and the
// others rely on it.
juce::String header()
{
    return logging::LogFile::buildHeader(fixedFacts());
}
} // namespace

TEST(LogFileTest, TheHeaderBlockDescribesTheSystemLineByLine)
{
    // The block opens with an empty line, which sets it apart from whatever an existing file ends
    // with. Whole numbers lose their decimals: 96.0 is written as 96, while 1.5 stays.
    const juce::String expected =
        "\r\n"
        "--------------------------------------------------------------------------------\r\n"
        "Tavrelion 0.10.5\r\n"
        "OS Linux 64-bit\r\n"
        "REGION GB language: en\r\n"
        "SYSTEM speed: 2400Mhz cores: 8 memory: 16000MB MMX SSE SSE2 AVX\r\n"
        "DISPLAY 1 area: 0 0 1920 1080 DPI: 96 scale: 1 main\r\n"
        "DISPLAY 2 area: 1920 0 1280 1024 DPI: 144 scale: 1.5\r\n";
    EXPECT_EQ(header(), expected);
}

TEST(LogFileTest, OpeningCreatesTheFileUnderTheConfigurationFolderAndAppendsTheHeader)
{
    TempFolder config;
    // Nothing has made the log's folders yet, so the constructor must create them along with the
    // file.
    logging::LogFile log(config.get(), fixedTime, fixedFacts());

    EXPECT_EQ(log.getFile(), logIn(config));
    EXPECT_EQ(logIn(config).loadFileAsString(), header());
}

TEST(LogFileTest, MessageLinesCarryTheTimeAndEndInCarriageReturnLineFeed)
{
    TempFolder config;
    {
        // The inner scope destroys the log before the file is read, which is what puts the closing
        // line into the expected text. That line carries no time.
        logging::LogFile log(config.get(), fixedTime, fixedFacts());
        log.write("Preferences opened OK");
    }

    EXPECT_EQ(logIn(config).loadFileAsString(),
              header() + "16 Dec 2026 09:05:07 - Preferences opened OK\r\n" + "Closing log file\r\n");
}

TEST(LogFileTest, TwoInstancesWriteUnderTheirOwnBracketedPrefixes)
{
    TempFolder config;
    logging::LogFile log(config.get(), fixedTime, fixedFacts());

    {
        // These are declared after the log they point to and in an inner scope, so their closing
        // messages are written while it still exists.
        logging::InstanceLog first(&log, 0x1a2b);
        logging::InstanceLog second(&log, 0xfff00001);
        EXPECT_EQ(first.getPrefix(), "[0x1a2b]");
        first.log("Running as Standalone");
        second.log("Running as VST");
    }

    // Destruction runs in reverse, so the second instance closes first. The log itself is still
    // open, hence no closing line, and the messages must already be in the file.
    const auto text = logIn(config).loadFileAsString().substring(header().length());
    EXPECT_EQ(text, "16 Dec 2026 09:05:07 - [0x1a2b] Instance started\r\n"
                    "16 Dec 2026 09:05:07 - [0xfff00001] Instance started\r\n"
                    "16 Dec 2026 09:05:07 - [0x1a2b] Running as Standalone\r\n"
                    "16 Dec 2026 09:05:07 - [0xfff00001] Running as VST\r\n"
                    "16 Dec 2026 09:05:07 - [0xfff00001] Instance closed\r\n"
                    "16 Dec 2026 09:05:07 - [0x1a2b] Instance closed\r\n");
}

TEST(LogFileTest, AnOversizedLogKeepsOnlyItsLastMebibyteFromALineBreak)
{
    const juce::int64 limit = logging::LogFile::tailLimit;

    struct Case
    {
        const char* what;
        juce::int64 size;
        juce::int64 breakAt; // position of the only line break, -1 for none
        juce::int64 expectedSize;
    };

    // With limit + 1 bytes the tail starts at byte 1, so the break at 100 lies inside it and the
    // 100 bytes before it go. With limit + 500 it starts at byte 500, and the break at 100 is too
    // early to count. Without a usable break the file stays whole, even above the limit.
    const Case cases[] = {
        {"exactly the limit is kept whole", limit, 10, limit},
        {"one byte more is cut at the first break of the tail", limit + 1, 100, limit + 1 - 100},
        {"a break before the tail does not count", limit + 500, 100, limit + 500},
        {"a tail without a line break is kept", limit + 1, -1, limit + 1},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder config;
        auto file = logIn(config);
        // The old log is written before any LogFile exists, so the test must create the folder
        // itself.
        file.getParentDirectory().createDirectory();

        juce::MemoryBlock content((size_t)c.size);
        std::memset(content.getData(), 'x', content.getSize());
        if (c.breakAt >= 0)
            static_cast<char*>(content.getData())[c.breakAt] = '\n';
        file.replaceWithData(content.getData(), content.getSize());

        logging::LogFile log(config.get(), fixedTime, fixedFacts());
        // Opening first cuts and then appends the header. The header is plain ASCII, so its length
        // in characters is also its size in bytes.
        EXPECT_EQ(file.getSize(), c.expectedSize + header().length());

        if (c.expectedSize < c.size)
        {
            // The cut is made in front of the break, so the kept part begins with it.
            EXPECT_EQ(file.loadFileAsString()[0], '\n');
        }
    }
}

TEST(LogFileTest, TheTailCutKeepsTheCarriageReturnItFoundFirst)
{
    TempFolder config;
    auto file = config / "big.log";
    // 20 + 2 + 30 = 52 bytes. A limit of 40 puts the start of the tail at byte 12, and the first
    // break character after it is the carriage return at 20.
    juce::String text =
        juce::String::repeatedString("a", 20) + "\r\n" + juce::String::repeatedString("b", 30);
    file.replaceWithText(text);

    logging::LogFile::cutToTail(file, 40);

    EXPECT_EQ(file.loadFileAsString(), "\r\n" + juce::String::repeatedString("b", 30));
    // The folder must hold just the log, with no temporary file left from the cutting.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST(LogFileTest, AZeroByteInTheTailEndsTheSearchForALineBreak)
{
    TempFolder config;
    auto file = config / "big.log";
    juce::MemoryBlock content(60);
    std::memset(content.getData(), 'x', 60);
    // The tail of 40 starts at byte 20. The zero at 30 comes before the line feed at 40, so no
    // break is found and all 60 bytes stay.
    static_cast<char*>(content.getData())[30] = 0;
    static_cast<char*>(content.getData())[40] = '\n';
    file.replaceWithData(content.getData(), 60);

    logging::LogFile::cutToTail(file, 40);

    EXPECT_EQ(file.getSize(), 60);
}

TEST(LogFileTest, TheBacktraceIsWrittenAsOneMessageWithAFramePerLine)
{
    TempFolder config;
    logging::LogFile log(config.get(), fixedTime, fixedFacts());
    logging::writeBacktrace(log);

    const auto text = logIn(config).loadFileAsString().substring(header().length());
    EXPECT_TRUE(text.startsWith("16 Dec 2026 09:05:07 - "));
    // Both characters split on their own, so one line ending in CR LF already gives three tokens.
    // More than three means that there are at least two lines.
    EXPECT_GT(juce::StringArray::fromTokens(text, "\r\n", {}).size(), 3);
    EXPECT_TRUE(text.endsWith("\r\n"));
}

TEST(LogFileTest, TheProcessWideLogLivesInTheConfigurationFolderOfTheEnvironment)
{
    const auto home = testHome();
    auto* log = logging::LogFile::getInstance();

    ASSERT_NE(log, nullptr);
    // Repeated calls must return the same object.
    EXPECT_EQ(log, logging::LogFile::getInstance());
    EXPECT_EQ(log->getFile(), home.getChildFile(".config/.logs/Sorvix/Tavrelion.log"));

    log->write("from the test");
    // This log uses the real clock and its file may hold other lines, so only the end of the
    // message is looked for.
    EXPECT_TRUE(log->getFile().loadFileAsString().contains(" - from the test\r\n"));
}

TEST(LogFileTest, LinesFromSeveralThreadsNeverInterleave)
{
    TempFolder config;
    logging::LogFile log(config.get(), fixedTime, fixedFacts());
    const int threadsCount = 4, linesEach = 40;

    std::vector<std::thread> threads;

    for (int t = 0; t < threadsCount; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < linesEach; ++i)
                    log.write("thread " + juce::String(t) + " line " + juce::String(i) + " " +
                              juce::String::repeatedString("x", 100));
            });

    // All threads must finish before the file is read, or lines would be missing.
    for (auto& t : threads)
        t.join();

    // Splitting at the line feed leaves the carriage return on each line, which the check of the
    // line's end expects.
    const auto lines = juce::StringArray::fromTokens(
        logIn(config).loadFileAsString().substring(header().length()), "\n", {});
    int messages = 0;

    for (auto& line : lines)
    {
        // The piece after the last line feed is empty and isn't a message.
        if (line.isEmpty())
            continue;

        ++messages;
        EXPECT_TRUE(line.startsWith("16 Dec 2026 09:05:07 - thread ")) << line;
        EXPECT_TRUE(line.endsWith(juce::String::repeatedString("x", 100) + "\r")) << line;
    }

    // 4 * 40 = 160 lines. The count finds lost messages, which the checks on single lines would
    // not notice.
    EXPECT_EQ(messages, threadsCount * linesEach);
}
