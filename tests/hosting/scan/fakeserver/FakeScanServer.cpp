// A scan server for the scanner's tests that loads nothing: it answers each
// request as the file's name asks, so that the tests can make a server that
// speaks another protocol version, answers for another file first, or never
// answers at all.
//
//   ...version-two...  a reply like the right one but with "version": 2
//   ...other-id...     a reply for another file, then 300 ms later the right one
//   ...hang...         no reply
//   ...exit...         no reply: the server ends at once, as one whose plug-in crashed
//   anything else      the right reply with one plug-in named after the file

#include "hosting/scanprotocol/ScanProtocol.h"
#include "hosting/scanprotocol/ScanServerMain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace
{
juce::PluginDescription describe(const scanprotocol::Request& request)
{
    juce::PluginDescription description;
    description.name = juce::File(request.id).getFileNameWithoutExtension();
    description.pluginFormatName = request.format;
    description.fileOrIdentifier = request.id;
    description.uniqueId = request.id.hashCode();
    return description;
}

juce::MemoryBlock text(const juce::String& json)
{
    return {json.toRawUTF8(), json.getNumBytesAsUTF8()};
}

class FakeScanServer final : public juce::ChildProcessWorker
{
public:
    void handleMessageFromCoordinator(const juce::MemoryBlock& message) override
    {
        const auto request = scanprotocol::decodeRequest(message);
        if (!request.has_value())
            return;

        const scanprotocol::Reply right{request->format, request->id, {describe(*request)}};

        if (request->id.contains("version-two"))
        {
            auto object = juce::JSON::parse(scanprotocol::encodeReply(right).toString());
            if (auto* fields = object.getDynamicObject())
                fields->setProperty("version", 2);
            sendMessageToCoordinator(text(juce::JSON::toString(object, true)));
        }
        else if (request->id.contains("other-id"))
        {
            scanprotocol::Request other{request->format, request->id + ".other"};
            sendMessageToCoordinator(
                scanprotocol::encodeReply({other.format, other.id, {describe(other)}}));
            juce::Thread::sleep(300);
            sendMessageToCoordinator(scanprotocol::encodeReply(right));
        }
        else if (request->id.contains("exit"))
        {
            std::_Exit(1);
        }
        else if (!request->id.contains("hang"))
        {
            sendMessageToCoordinator(scanprotocol::encodeReply(right));
        }
    }

    void handleConnectionLost() override { std::_Exit(0); }
};
} // namespace

int main(int argc, char* argv[])
{
    return scanprotocol::runScanServer<FakeScanServer>(argc, argv);
}
