/*
 * Pins down the messages between the program and its scan server without starting a server: the
 * exact text of a request, which texts the decoders accept and which reply belongs to which
 * request. Tables of raw JSON are turned into message bytes and fed to the decoders, so they cover
 * messages the encoders would not write. A request is either taken or refused, while a reply falls
 * into one of three readings. Even a valid reply has to be held against its request by answers.
 */
#include "hosting/scanprotocol/ScanProtocol.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock textMessage(const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

juce::PluginDescription describedAt(const juce::String& file, const juce::String& format = "VST")
{
    juce::PluginDescription description;
    description.name = "Kars";
    description.pluginFormatName = format;
    description.fileOrIdentifier = file;
    description.uniqueId = 42;
    return description;
}

// Gives the XML on one line, the form in which a test places it among a reply's results.
juce::String descriptionText(const juce::PluginDescription& description)
{
    return description.createXml()->toString(juce::XmlElement::TextFormat().singleLine());
}
} // namespace

TEST(ScanProtocol, ARequestIsOneLineOfJsonWithFormatIdAndVersionOne)
{
    // Compared as exact text, so a change of key order or spacing shows up here, although the
    // decoder takes the keys in another order too.
    EXPECT_EQ(scanprotocol::encodeRequest({"VST", "/usr/lib/vst/Kars-vst.so"}).toString(),
              "{\"format\": \"VST\", \"id\": \"/usr/lib/vst/Kars-vst.so\", \"version\": 1}");
}

TEST(ScanProtocol, TheServerTakesOnlyWellFormedRequests)
{
    struct Case
    {
        const char* text;
        bool taken;
    };
    // The order of the keys is free and 1.0 passes for 1, but the text "1" does not, and neither
    // does version 2. The id must be a text and the format must not be empty.
    const Case cases[] = {
        {R"({"format": "VST", "id": "/a.so", "version": 1})", true},
        {R"({"version": 1.0, "id": "/a.so", "format": "VST"})", true},
        {R"({"format": "VST", "id": "/a.so", "version": 2})", false},
        {R"({"format": "VST", "id": "/a.so", "version": "1"})", false},
        {R"({"format": "VST", "id": "/a.so"})", false},
        {R"({"format": "VST", "id": 7, "version": 1})", false},
        {R"({"format": "", "id": "/a.so", "version": 1})", false},
        {R"(["VST", "/a.so", 1])", false},
        {"not json at all", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(scanprotocol::decodeRequest(textMessage(c.text)).has_value(), c.taken) << c.text;

    const auto request =
        scanprotocol::decodeRequest(textMessage(R"({"format": "VST", "id": "/a.so", "version": 1})"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->format, "VST");
    EXPECT_EQ(request->id, "/a.so");
}

TEST(ScanProtocol, ARepliesDescriptionsComeBackAsTheServerFoundThem)
{
    scanprotocol::Reply sent{"VST", "/usr/lib/vst/Kars-vst.so", {describedAt("/usr/lib/vst/Kars-vst.so")}};
    const auto message = scanprotocol::encodeReply(sent);
    EXPECT_FALSE(message.toString().containsChar('\n'));

    scanprotocol::Reply read;
    ASSERT_EQ(scanprotocol::decodeReply(message, read), scanprotocol::ReplyReading::valid);
    EXPECT_EQ(read.format, "VST");
    EXPECT_EQ(read.id, "/usr/lib/vst/Kars-vst.so");
    ASSERT_EQ(read.descriptions.size(), 1u);
    EXPECT_TRUE(read.descriptions[0].isDuplicateOf(sent.descriptions[0]));
    EXPECT_EQ(read.descriptions[0].name, "Kars");
}

TEST(ScanProtocol, RepliesAreSortedIntoIgnoredInvalidAndValid)
{
    using R = scanprotocol::ReplyReading;
    // This XML has quotation marks of its own, so it goes through JSON::toString below, which
    // escapes them.
    const auto good = descriptionText(describedAt("/a.so"));
    struct Case
    {
        juce::String text;
        R reading;
        size_t descriptions;
    };
    // A wrong or missing id or version makes the whole reply invalid, while unusable results only
    // yield fewer descriptions. The last case lists three entries: the broken XML and the foreign
    // tag are dropped, which leaves 1.
    const Case cases[] = {
        {"not json", R::notAnObject, 0},
        {"[1, 2]", R::notAnObject, 0},
        {R"({"format": "VST", "id": "/a.so", "version": 2})", R::invalid, 0},
        {R"({"format": "VST", "version": 1})", R::invalid, 0},
        {R"({"format": "VST", "id": "/a.so", "version": "1"})", R::invalid, 0},
        {R"({"format": "VST", "id": "/a.so", "version": 1})", R::valid, 0},
        {R"({"format": "VST", "id": "/a.so", "version": 1, "results": "nope"})", R::valid, 0},
        {R"({"format": "VST", "id": "/a.so", "version": 1, "results": ["<broken", "<OTHER/>", )" +
             juce::JSON::toString(good) + "]}",
         R::valid, 1},
    };

    for (const auto& c : cases)
    {
        scanprotocol::Reply read;
        EXPECT_EQ(scanprotocol::decodeReply(textMessage(c.text), read), c.reading) << c.text;
        EXPECT_EQ(read.descriptions.size(), c.descriptions) << c.text;
    }
}

TEST(ScanProtocol, AMessageLargerThanTheBoundIsRefusedUnread)
{
    // The padding alone is maxMessageSize bytes long, so the text around it takes the message over
    // the bound. Format, id and version are in order, which leaves the size as the reason to
    // refuse it.
    auto padded = juce::String(R"({"format": "VST", "id": "/a.so", "version": 1, "pad": ")") +
                  juce::String::repeatedString("x", (int)scanprotocol::maxMessageSize) + "\"}";
    scanprotocol::Reply read;
    EXPECT_EQ(scanprotocol::decodeReply(textMessage(padded), read), scanprotocol::ReplyReading::invalid);
    EXPECT_FALSE(scanprotocol::decodeRequest(textMessage(padded)).has_value());
}

TEST(ScanProtocol, AReplyAnswersOnlyItsOwnRequestWithDescriptionsOfThatFile)
{
    const scanprotocol::Request request{"VST", "/a.so"};
    struct Case
    {
        const char* what;
        scanprotocol::Reply reply;
        bool answers;
    };
    // One description that does not fit spoils the whole reply: in the fifth case the first
    // belongs to a.so, but the second names b.so, so the result is false. An empty list still
    // answers the request.
    const Case cases[] = {
        {"same request, nothing found", {"VST", "/a.so", {}}, true},
        {"same request, its plug-in", {"VST", "/a.so", {describedAt("/a.so")}}, true},
        {"another id", {"VST", "/b.so", {}}, false},
        {"another format", {"VST3", "/a.so", {}}, false},
        {"a description of another file",
         {"VST", "/a.so", {describedAt("/a.so"), describedAt("/b.so")}},
         false},
        {"a description of another format", {"VST", "/a.so", {describedAt("/a.so", "VST3")}}, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(scanprotocol::answers(c.reply, request), c.answers) << c.what;
}
