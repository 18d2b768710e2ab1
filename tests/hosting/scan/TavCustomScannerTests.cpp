#include "foundation/logging/LogFile.h"
#include "hosting/mixer/ServerProcesses.h"
#include "hosting/mixer/TavCustomScanner.h"
#include "ScanTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tavcustomscannertests
{
const juce::File fakeServer(TAV_FAKE_SCAN_SERVER_PATH);

TavCustomScanner::Settings fakeServerSettings(double replyTimeoutMs)
{
    TavCustomScanner::Settings settings;
    settings.useSeparateProcess = true;
    settings.installServer = [] { return fakeServer; };
    settings.replyTimeoutMs = replyTimeoutMs;
    return settings;
}

/** Writes a line no other test writes, to count from: the log is the whole program's. Tests that count
    lines also take a home of their own first, so that the log is this process's alone: another test
    process opening a shared log cuts it to its tail by rewriting it, which can drop lines written
    meanwhile, the mark included. */
juce::String markLog()
{
    const auto mark = "scan test mark " + juce::Uuid().toString();
    if (auto* log = logging::LogFile::getInstance())
        log->write(mark);
    return mark;
}

int invalidPacketsLoggedAfter(const juce::String& mark)
{
    auto* log = logging::LogFile::getInstance();
    const auto text = log != nullptr ? log->getFile().loadFileAsString() : juce::String();
    const int from = text.lastIndexOf(mark);
    if (from < 0)
        return 0;

    int count = 0;
    for (int at = text.indexOf(from, "[MASTER] received invalid packet"); at >= 0;
         at = text.indexOf(at + 1, "[MASTER] received invalid packet"))
        ++count;
    return count;
}

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

TEST(TavCustomScanner, AReplyOfAnotherProtocolVersionIsAnInvalidPacketAndTheFileFailsAfterTwoWaits)
{
    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    TavCustomScanner custom(fakeServerSettings(300.0));
    ASSERT_TRUE(custom.startServer());
    const auto mark = markLog();

    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    const auto started = now();
    EXPECT_FALSE(custom.findPluginTypesFor(vst, found, "/plugins/version-two.so"));

    EXPECT_GE(now() - started, 600.0);
    EXPECT_TRUE(found.isEmpty());
    // One per attempt: the second attempt asked a fresh server, which answered the same way. (The log is
    // the whole program's, and other test processes may write to it too.)
    EXPECT_GE(invalidPacketsLoggedAfter(mark), 2);
}

TEST(TavCustomScanner, AReplyForAnotherFileDoesNotEndTheWaitForTheRightOne)
{
    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    TavCustomScanner custom(fakeServerSettings(5000.0));
    ASSERT_TRUE(custom.startServer());
    const auto server = custom.getServerProcessId();
    const auto mark = markLog();

    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    const auto started = now();
    EXPECT_TRUE(custom.findPluginTypesFor(vst, found, "/plugins/other-id.so"));

    // The server sends the right reply 300 ms after the foreign one.
    EXPECT_GE(now() - started, 250.0);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->fileOrIdentifier, "/plugins/other-id.so");
    EXPECT_EQ(custom.getServerProcessId(), server);
    EXPECT_GE(invalidPacketsLoggedAfter(mark), 1);
}

TEST(TavCustomScanner, ServersItEndsLeaveNoProcessBehind)
{
    {
        testsupport::MessageLoop loop;
        TavCustomScanner custom(fakeServerSettings(200.0));
        ASSERT_TRUE(custom.startServer());
        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        EXPECT_FALSE(custom.findPluginTypesFor(vst, found, "/plugins/hang.so"));
        EXPECT_TRUE(custom.findPluginTypesFor(vst, found, "/plugins/after.so"));
        EXPECT_EQ(found.size(), 1);
    }
    EXPECT_TRUE(serverprocesses::findChildren(fakeServer, serverprocesses::Ended::included).empty());
}

TEST(TavCustomScanner, AServerThatDiesIsDeletedOnTheScanThreadWhileTheMessageThreadHearsOfIt)
{
    // JUCE tells of the lost connection on the message thread too, possibly while the scan thread is
    // already deleting the server's scanner: each round lets the two meet.
    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    const auto mark = markLog();
    std::atomic<int> failedFiles{0};
    std::atomic<bool> done{false}, started{false};

    std::thread scan([&] {
        TavCustomScanner custom(fakeServerSettings(5000.0));
        started = custom.startServer();
        juce::VSTPluginFormat vst;
        for (int round = 0; round < 4; ++round)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            if (!custom.findPluginTypesFor(vst, found, "/plugins/exit.so"))
                ++failedFiles;
        }
        done = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return done.load(); }, 60000));
    scan.join();

    ASSERT_TRUE(started.load());
    EXPECT_EQ(failedFiles.load(), 4);
    auto* log = logging::LogFile::getInstance();
    ASSERT_NE(log, nullptr);
    const auto text = log->getFile().loadFileAsString();
    EXPECT_TRUE(text.fromLastOccurrenceOf(mark, false, false).contains("[MASTER] lost connection scanning /plugins/exit.so"));
    EXPECT_TRUE(serverprocesses::findChildren(fakeServer, serverprocesses::Ended::included).empty());
}

} // namespace tavcustomscannertests
