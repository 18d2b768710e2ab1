/*
 * Wraps XML text in a small binary envelope and unwraps it again. decode checks size, magic and
 * length before any byte reaches the XML parser, and answers null instead of throwing on those
 * checks.
 */
#include "core/document/HostState.h"

#include "foundation/files/OutsideXml.h"
#include "foundation/files/XmlHelpers.h"

namespace hoststate
{
namespace
{
void writeLittleEndian(char* destination, juce::uint32 value)
{
    const auto stored = juce::ByteOrder::swapIfBigEndian(value);
    std::memcpy(destination, &stored, sizeof(stored));
}
} // namespace

void encode(const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream text;
    xml::writeDocument(element, text, juce::XmlElement::TextFormat().singleLine());

    const auto length = (juce::uint32)text.getDataSize();
    // Four bytes of magic, four of length and the closing zero make up the 9. A text of 100 bytes
    // gives 109, with the zero at index 108.
    destination.setSize(text.getDataSize() + 9, true);

    auto* bytes = static_cast<char*>(destination.getData());
    writeLittleEndian(bytes, magic);
    writeLittleEndian(bytes + 4, length);
    std::memcpy(bytes + 8, text.getData(), text.getDataSize());
    bytes[8 + length] = 0;
}

std::unique_ptr<juce::XmlElement> decode(const void* data, size_t size)
{
    if (data == nullptr || size <= 8)
        return nullptr;

    auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magic)
        return nullptr;

    const auto stated = (size_t)juce::ByteOrder::littleEndianInt(bytes + 4);
    // With 50 bytes of data and a stated length of 100, 42 are parsed. The closing zero is not
    // required.
    const auto length = std::min(stated, size - 8);
    if (length == 0)
        return nullptr;

    return xml::parseOutsideDocument(bytes + 8, length);
}
} // namespace hoststate
