/*
 * Turns scan requests and replies into one-line JSON messages and back. Both encoders build an
 * object and pass it through toMessage(), while both decoders start with parseObject() and
 * hasProtocolFields(), so size, shape and version are tested before a field is used. Decoding a
 * reply only shows that it is well formed; answers() then ties it to the request that was sent.
 */
#include "hosting/scanprotocol/ScanProtocol.h"

namespace scanprotocol
{
namespace
{
juce::MemoryBlock toMessage(juce::DynamicObject::Ptr object)
{
    const auto text = juce::JSON::toString(juce::var(object.get()), true, 15);
    // The byte count leaves out the terminating zero, so the block holds the text alone.
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

juce::var parseObject(const juce::MemoryBlock& message)
{
    // Tested before toString(), so an oversized message is neither copied into a string nor
    // parsed.
    if (message.getSize() > maxMessageSize)
        return {};

    // An array counts as an object to var::isObject; only a real object has properties.
    auto parsed = juce::JSON::parse(message.toString());
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}

bool isVersionOne(const juce::var& value)
{
    // A text "1" or a true would compare equal to 1 as a var; only the number counts.
    return (value.isInt() || value.isInt64() || value.isDouble()) && (double)value == (double)version;
}

bool hasProtocolFields(const juce::var& object)
{
    // Needs a var that holds a real object, which parseObject() ensures for each non-void result;
    // a void one would give a null pointer here.
    const auto& props = object.getDynamicObject()->getProperties();
    return props.contains("format") && props.contains("id") && props.contains("version") &&
           isVersionOne(props["version"]);
}
} // namespace

juce::MemoryBlock encodeRequest(const Request& request)
{
    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty("format", request.format);
    object->setProperty("id", request.id);
    object->setProperty("version", version);
    return toMessage(object);
}

std::optional<Request> decodeRequest(const juce::MemoryBlock& message)
{
    auto object = parseObject(message);
    // The void test must come first, as hasProtocolFields() dereferences the object.
    if (object.isVoid() || !hasProtocolFields(object))
        return std::nullopt;

    const auto& format = object["format"];
    const auto& id = object["id"];
    if (!format.isString() || !id.isString() || format.toString().isEmpty() || id.toString().isEmpty())
        return std::nullopt;

    return Request{format.toString(), id.toString()};
}

juce::MemoryBlock encodeReply(const Reply& reply)
{
    // A description that yields no XML is left out, so "results" can be shorter than the list.
    juce::Array<juce::var> results;
    for (const auto& description : reply.descriptions)
        if (auto xml = description.createXml())
            results.add(xml->toString(juce::XmlElement::TextFormat().singleLine()));

    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty("format", reply.format);
    object->setProperty("id", reply.id);
    object->setProperty("version", version);
    object->setProperty("results", results);
    return toMessage(object);
}

ReplyReading decodeReply(const juce::MemoryBlock& message, Reply& reply)
{
    // parseObject() has the same limit but answers void, which would read as notAnObject; testing
    // here first makes an oversized message invalid instead.
    if (message.getSize() > maxMessageSize)
        return ReplyReading::invalid;

    auto object = parseObject(message);
    if (object.isVoid())
        return ReplyReading::notAnObject;
    if (!hasProtocolFields(object))
        return ReplyReading::invalid;

    // Filled apart from the caller's reply, which stays untouched on each early return. A missing
    // "results", or one that is no array, still gives a valid reply without descriptions.
    Reply read{object["format"].toString(), object["id"].toString(), {}};
    if (const auto* results = object["results"].getArray())
        for (const auto& result : *results)
            if (auto xml = juce::parseXML(result.toString()))
            {
                juce::PluginDescription description;
                if (description.loadFromXml(*xml))
                    read.descriptions.push_back(description);
            }

    reply = std::move(read);
    return ReplyReading::valid;
}

bool answers(const Reply& reply, const Request& request)
{
    if (reply.format != request.format || reply.id != request.id)
        return false;

    // An empty list passes, so a file in which nothing was found still counts as answered.
    for (const auto& description : reply.descriptions)
        if (description.fileOrIdentifier != request.id || description.pluginFormatName != request.format)
            return false;

    return true;
}

} // namespace scanprotocol
