#pragma once

#include "foundation/files/ReplaceWhole.h"

#include <juce_core/juce_core.h>

/**
    Writes a preset element to its file as XML text without a declaration
    ("\r\n" line ends, lines wrapped at 60).

    The text goes to a temporary file beside the target, which then replaces
    the target in one rename: a write that fails at any point leaves the old
    file exactly as it was and throws std::runtime_error with cannotWriteMessage.
    Message thread.
*/
class PresetWriter
{
public:
    static constexpr const char* cannotWriteMessage =
        "Preset could not be saved because Tavrelion cannot write to the specified file.";

    /** Opens the stream a temporary file is written through; null when it cannot be opened. */
    using StreamOpener = filesystem::StreamOpener;

    /** Without an opener, files are opened with a 32 KiB buffer. */
    explicit PresetWriter(StreamOpener opener = {});

    void write(const juce::XmlElement& element, const juce::File& file) const;

private:
    StreamOpener openStream;

    JUCE_DECLARE_NON_COPYABLE(PresetWriter)
};
