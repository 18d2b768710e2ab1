#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

/**
    The messages between the program and its scan server quorlet. Each is one
    JSON object on one line, carried by JUCE's child-process connection: a
    request {"format", "id", "version": 1} asks the server for every plug-in
    type in one file of one format, and the reply {"format", "id", "version": 1,
    "results"} gives each type found as the XML text of its description.

    Neither side trusts the other's text further than it must: a message
    larger than maxMessageSize is refused unread, and a reply counts only for
    the request it names, with descriptions of that request's file and format.
    Any thread.
*/
namespace scanprotocol
{

inline constexpr int version = 1;

/** No request and no sensible reply comes near this; a larger message is refused before it is parsed. */
inline constexpr size_t maxMessageSize = 4 * 1024 * 1024;

/** What the server is asked: the format's name (as `getName` gives it) and the file or identifier to scan. */
struct Request
{
    juce::String format, id;

    bool operator==(const Request& other) const { return format == other.format && id == other.id; }
};

struct Reply
{
    juce::String format, id;
    std::vector<juce::PluginDescription> descriptions;
};

/** The request's one-line JSON text. */
juce::MemoryBlock encodeRequest(const Request& request);

/** The server's reading: a request only when the message is a JSON object no larger than
    maxMessageSize whose "format" and "id" are non-empty texts and whose "version" is the number 1.
*/
std::optional<Request> decodeRequest(const juce::MemoryBlock& message);

/** The reply's one-line JSON text; "results" holds one XML text per description. */
juce::MemoryBlock encodeReply(const Reply& reply);

/** How a reply read. */
enum class ReplyReading
{
    notAnObject, ///< not JSON, or JSON but not an object: ignored without a word
    invalid,     ///< an object that is no reply of this protocol, or too large: logged as an invalid packet
    valid
};

/** Reads a reply. The descriptions are those result texts that load as a plug-in description;
    the others are skipped. `reply` is filled only for a valid reply.
*/
ReplyReading decodeReply(const juce::MemoryBlock& message, Reply& reply);

/** Whether `reply` answers `request`: the same format and id, and every description
    of that very file or identifier and format.
*/
bool answers(const Reply& reply, const Request& request);

} // namespace scanprotocol
