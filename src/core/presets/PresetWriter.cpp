#include "core/presets/PresetWriter.h"

#include "foundation/files/XmlHelpers.h"

#include <cstdio>
#include <stdexcept>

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

PresetWriter::PresetWriter(StreamOpener opener)
    : openStream(opener ? std::move(opener) : StreamOpener(openFile))
{
}

void PresetWriter::write(const juce::XmlElement& element, const juce::File& file) const
{
    juce::MemoryOutputStream text;
    xml::writeDocument(element, text, juce::XmlElement::TextFormat().withoutHeader());

    const auto temporary = file.getParentDirectory().getNonexistentChildFile(
        "." + file.getFileNameWithoutExtension() + "-saving", ".tmp", false);

    bool written = false;
    if (auto stream = openStream(temporary))
    {
        written = stream->write(text.getData(), text.getDataSize()) && finished(*stream);
    }

    // rename() replaces the old file in one step; deleting it first would
    // lose it when the rename then fails.
    if (!written ||
        std::rename(temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        throw std::runtime_error(cannotWriteMessage);
    }
}
