#include "foundation/files/ReplaceWhole.h"

#include <cstdio>

namespace
{
std::unique_ptr<juce::OutputStream> openFile(const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file, 32768);
    if (!stream->openedOk())
        return nullptr;
    return stream;
}

bool finished(juce::OutputStream& stream)
{
    stream.flush();
    if (auto* fileStream = dynamic_cast<juce::FileOutputStream*>(&stream))
    {
        // The stream does not notice a short write (a full disk, a file size limit): only a file that holds
        // everything written may take the old one's place.
        return !fileStream->getStatus().failed() &&
               fileStream->getFile().getSize() == (juce::int64)fileStream->getPosition();
    }
    return true;
}
} // namespace

bool filesystem::replaceWhole(const juce::File& file, const void* data, size_t size, const StreamOpener& open)
{
    return replaceWhole(
        file, [data, size](juce::OutputStream& out) { return out.write(data, size); }, open);
}

bool filesystem::replaceWhole(const juce::File& file, const ContentWriter& write, const StreamOpener& open)
{
    // Beside the target, so that the rename below stays inside one file system; the temporary file goes
    // with this object whenever it is still there.
    juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);

    bool written = false;
    if (auto stream = open ? open(temporary.getFile()) : openFile(temporary.getFile()))
        written = write(*stream) && finished(*stream);

    // rename() puts the complete new file in the old one's place in one step: there is no moment without
    // either, as there would be if the old one were deleted first.
    return written && std::rename(temporary.getFile().getFullPathName().toRawUTF8(),
                                  file.getFullPathName().toRawUTF8()) == 0;
}
