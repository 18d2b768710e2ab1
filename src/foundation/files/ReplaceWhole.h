#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <memory>

/**
    The one way a file is saved: the new content goes to a hidden temporary
    file beside the target, and only once that file holds all of it does it
    take the target's place, in one rename. A save that fails at any point
    leaves the old file exactly as it was and no temporary file behind.

    The write counts as complete when the content was all written and flushed
    without an error and the temporary file is as long as what was written:
    the stream does not notice a short write (a full disk, a file size limit).
    Callers keep their own messages for a failure. Any thread; the file is the
    caller's to serialise.
*/
namespace filesystem
{
/** Opens the stream a temporary file is written through; null when it cannot be opened. */
using StreamOpener = std::function<std::unique_ptr<juce::OutputStream>(const juce::File&)>;
/** Writes the new content to the stream; false when it cannot make it, and the target then stays. */
using ContentWriter = std::function<bool(juce::OutputStream&)>;

/** Replaces the file with the bytes; true once they are in its place. Without an opener the temporary file
    is opened with a 32 KiB buffer. */
bool replaceWhole(const juce::File& file, const void* data, size_t size, const StreamOpener& open = {});

/** Replaces the file with what the writer writes, for content that is streamed rather than held. */
bool replaceWhole(const juce::File& file, const ContentWriter& write, const StreamOpener& open = {});
} // namespace filesystem
