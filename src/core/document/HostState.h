#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The bytes of the plug-in state a host keeps: the magic "VC2!", a
    little-endian 32-bit length n, n bytes of single-line UTF-8 XML text
    (with its declaration) and a zero byte. Any thread.
*/
namespace hoststate
{
constexpr juce::uint32 magic = 0x21324356;

/** Replaces the block's content with the element in host-state form (n + 9 bytes). */
void encode(const juce::XmlElement& element, juce::MemoryBlock& destination);

/** The element, or null when the bytes are 8 or fewer, lack the magic, or do
    not parse or hold more than the program writes (xml::parseOutsideDocument).
    A stated length beyond the data is cut to the data.
*/
std::unique_ptr<juce::XmlElement> decode(const void* data, size_t size);
} // namespace hoststate
