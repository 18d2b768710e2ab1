/*
 * Stores a text in a buffer allocated once, in the constructor. Writing and copying out both let
 * fittingLength() choose the cut and hold the same spin lock while they touch the bytes. Loading
 * goes through setText(), so it cuts and notifies in the same way.
 */
#include "values/attributes/RtStringAttr.h"

#include <algorithm>
#include <cstring>

RtStringAttr::RtStringAttr(int c)
    : capacity(std::max(1, c)), buffer(new char[static_cast<size_t>(capacity)]())
{
}

int RtStringAttr::fittingLength(const char* utf8, int maxBytes) noexcept
{
    if (utf8 == nullptr || maxBytes <= 0)
        return 0;

    // Looks one byte past the limit to tell an exact fit from a longer text: with maxBytes 3,
    // "abc" gives 3 and "abcd" gives 4.
    const auto length = static_cast<int>(::strnlen(utf8, static_cast<size_t>(maxBytes) + 1));
    if (length <= maxBytes)
        return length;

    // The first byte left out is a continuation byte: the character it belongs to
    // started inside the kept part, so leave that character out whole.
    auto cut = maxBytes;
    // With maxBytes 2, the bytes 61 c3 a9 step back from a9 to c3, and 1 byte is kept.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xc0) == 0x80)
        --cut;

    return cut;
}

void RtStringAttr::setText(const char* utf8)
{
    const auto length = fittingLength(utf8, capacity - 1);
    {
        SpinFlag::Holder hold(lock);
        // A null text has length 0, so memcpy is skipped and the stored text becomes empty.
        if (length > 0)
            std::memcpy(buffer.get(), utf8, static_cast<size_t>(length));
        buffer[static_cast<size_t>(length)] = 0;
    }
    // Sent after the lock is released, so a listener can read the text back without spinning on
    // it.
    notifyChanged();
}

int RtStringAttr::copyText(char* destination, int size) const noexcept
{
    SpinFlag::Holder hold(lock);
    const auto stored = static_cast<int>(std::strlen(buffer.get()));

    if (destination != nullptr && size > 0)
    {
        const auto length = fittingLength(buffer.get(), size - 1);
        std::memcpy(destination, buffer.get(), static_cast<size_t>(length));
        destination[length] = 0;
    }

    return stored;
}

juce::String RtStringAttr::getText() const
{
    std::unique_ptr<char[]> copy(new char[static_cast<size_t>(capacity)]);
    copyText(copy.get(), capacity);
    return juce::String::fromUTF8(copy.get());
}

bool RtStringAttr::loadFromXml(const juce::XmlElement& element)
{
    auto* first = element.getFirstChildElement();
    const auto text = first == nullptr ? juce::String() : first->getText();
    setText(text.toRawUTF8());
    return true;
}

void RtStringAttr::saveToXml(juce::XmlElement& element) const
{
    element.addTextElement(getText());
}
