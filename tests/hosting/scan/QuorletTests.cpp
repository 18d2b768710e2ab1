/*
 * Starts the scan server as a child process and talks to it over JUCE's child-process connection,
 * to check what it answers, what it ignores and how it ends. Replies arrive through a callback,
 * wait in a queue behind a mutex and are taken out by nextMessage. Each test creates a message
 * loop before the line, and launches before it asks. The expected descriptions come from a scan of
 * the same file in the test's own process.
 */
#include "hosting/scanprotocol/ScanProtocol.h"
#include "hosting/mixer/ServerProcesses.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <mutex>

namespace
{
const juce::File quorlet(TAV_QUORLET_PATH);
const juce::String karsFile = "/usr/lib/vst/Kars-vst.so";

/** Talks to one quorlet the way the program does and keeps every message it gets. */
class QuorletLine : public juce::ChildProcessCoordinator
{
public:
    // Hangs up first and then ends and reaps the process, so that a test that stops early leaves
    // no server to be found by a later findChildren.
    ~QuorletLine() override
    {
        killWorkerProcess();
        serverprocesses::killAndReap(pid);
    }

    bool launch()
    {
        // A process id of 0 stands for a failed launch; it is also the value before launch() is
        // called.
        pid = serverprocesses::launchWorker(*this, quorlet, "pluginscanner", 30000);
        return pid != 0;
    }

    pid_t getPid() const noexcept { return pid; }

    bool ask(const scanprotocol::Request& request)
    {
        return sendMessageToWorker(scanprotocol::encodeRequest(request));
    }

    // Sends the text past the encoder, so that a test can send what is no valid request. The
    // length counts UTF-8 bytes, not characters, without the terminating null.
    bool ask(const juce::String& text)
    {
        return sendMessageToWorker({text.toRawUTF8(), text.getNumBytesAsUTF8()});
    }

    std::optional<juce::MemoryBlock> nextMessage(int limitMilliseconds = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)limitMilliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            {
                // The inner block releases the lock before the sleep. Held any longer, it would
                // keep handleMessageFromWorker from adding the very message waited for.
                const std::lock_guard<std::mutex> lock(mutex);
                if (!received.empty())
                {
                    auto message = received.front();
                    received.pop_front();
                    return message;
                }
            }
            juce::Thread::sleep(5);
        }
        return std::nullopt;
    }

private:
    // JUCE may deliver messages on a background thread while the test polls the queue, hence the
    // lock.
    void handleMessageFromWorker(const juce::MemoryBlock& message) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        received.push_back(message);
    }

    std::mutex mutex;
    std::deque<juce::MemoryBlock> received;
    pid_t pid = 0;
};

std::vector<juce::PluginDescription> scanInProcess(const juce::String& file)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST")
            format->findAllTypesForFile(found, file);

    // Copied out because the OwnedArray deletes its descriptions when this function returns.
    std::vector<juce::PluginDescription> descriptions;
    for (auto* description : found)
        descriptions.push_back(*description);
    return descriptions;
}
} // namespace

TEST(Quorlet, AnswersARequestWithWhatAnInProcessScanFindsFromAProcessOfItsOwn)
{
    if (!juce::File(karsFile).existsAsFile())
        GTEST_SKIP() << karsFile << " is not installed";

    testsupport::MessageLoop loop;
    QuorletLine line;
    ASSERT_TRUE(line.launch());

    EXPECT_NE(line.getPid(), getpid());
    // The arguments in this file are separated by null bytes, and a text made from them would stop
    // at the first. Blanks in their place keep the argument checked below.
    juce::MemoryBlock cmdlineBytes;
    juce::File("/proc/" + juce::String(line.getPid()) + "/cmdline").loadFileAsData(cmdlineBytes);
    for (size_t i = 0; i < cmdlineBytes.getSize(); ++i)
        if (cmdlineBytes[i] == 0)
            cmdlineBytes[i] = ' ';
    const auto cmdline = cmdlineBytes.toString();
    EXPECT_TRUE(cmdline.contains("--pluginscanner:")) << cmdline;

    const scanprotocol::Request request{"VST", karsFile};
    ASSERT_TRUE(line.ask(request));
    auto message = line.nextMessage();
    ASSERT_TRUE(message.has_value());

    scanprotocol::Reply reply;
    ASSERT_EQ(scanprotocol::decodeReply(*message, reply), scanprotocol::ReplyReading::valid);
    EXPECT_TRUE(scanprotocol::answers(reply, request));

    const auto expected = scanInProcess(karsFile);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(reply.descriptions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE(reply.descriptions[i].isDuplicateOf(expected[i]));
        EXPECT_EQ(reply.descriptions[i].name, expected[i].name);
        EXPECT_EQ(reply.descriptions[i].isInstrument, expected[i].isInstrument);
        EXPECT_EQ(reply.descriptions[i].numOutputChannels, expected[i].numOutputChannels);
    }
}

TEST(Quorlet, IgnoresWhatIsNoRequestAndAnswersTheNextOne)
{
    testsupport::MessageLoop loop;
    QuorletLine line;
    ASSERT_TRUE(line.launch());

    // Neither this message nor the next may be answered. The first reply must therefore belong to
    // b.so, and the 300 ms wait at the end shows that no other follows.
    ASSERT_TRUE(line.ask("not json"));
    ASSERT_TRUE(line.ask(R"({"format": "VST", "id": "/nowhere/a.so", "version": 2})"));
    ASSERT_TRUE(line.ask(scanprotocol::Request{"VST", "/nowhere/b.so"}));

    auto message = line.nextMessage();
    ASSERT_TRUE(message.has_value());
    scanprotocol::Reply reply;
    ASSERT_EQ(scanprotocol::decodeReply(*message, reply), scanprotocol::ReplyReading::valid);
    EXPECT_EQ(reply.id, "/nowhere/b.so");
    EXPECT_TRUE(reply.descriptions.empty());
    EXPECT_FALSE(line.nextMessage(300).has_value());
}

TEST(Quorlet, EndsByItselfWhenItsConnectionIsLost)
{
    testsupport::MessageLoop loop;
    QuorletLine line;
    ASSERT_TRUE(line.launch());

    // Says goodbye and hangs up, but leaves the process to end by itself.
    line.killWorkerProcess();
    // Checked while the line still exists, because its destructor would end the process and hide
    // whether it ended by itself.
    EXPECT_TRUE(loop.runUntil([] { return serverprocesses::findChildren(quorlet).empty(); }, 10000));
}
