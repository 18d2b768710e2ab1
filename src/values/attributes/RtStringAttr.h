#pragma once

#include "foundation/queues/SpinFlag.h"
#include "values/attributes/PersistableAttribute.h"

#include <memory>

/**
    A short UTF-8 text that the audio thread reads: at most capacity - 1 bytes in a
    buffer of fixed capacity (32 in every use), always terminated.

    Longer texts are cut at the last whole character that fits, never inside a
    multi-byte character. The message thread writes; any thread copies the text
    out under a one-byte spin lock held only for the copy.
*/
class RtStringAttr : public PersistableAttribute
{
public:
    /** The capacity in bytes, the terminator included (at least 1); the text starts empty. */
    explicit RtStringAttr(int capacity = 32);

    int getCapacity() const noexcept { return capacity; }

    /** Message thread: stores the text, cut to fit, and always notifies, also when it is the same. */
    void setText(const char* utf8);

    /**
        Any thread, real-time safe: copies at most size - 1 bytes (whole characters)
        into the buffer and terminates it. Returns the length of the stored text.
        Nothing is written when size is 0 or less.
    */
    int copyText(char* destination, int size) const noexcept;

    /** Message thread: the text as a juce::String. */
    juce::String getText() const;

    /** The element's text, cut to fit; notifies; always true. */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

    /**
        The number of leading bytes of a terminated UTF-8 text that fit in
        maxBytes without splitting a character.
    */
    static int fittingLength(const char* utf8, int maxBytes) noexcept;

private:
    const int capacity;
    std::unique_ptr<char[]> buffer;
    SpinFlag lock;
};
