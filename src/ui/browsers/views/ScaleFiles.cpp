/*
 * Turns scale files into Scale objects and back, and picks a file name for an export. Reading
 * gives null on failure, which readScaleFolder() uses to pass over bad files without stopping;
 * writing builds the whole text in memory before the file is touched. The functions keep no state
 * between calls.
 */
#include "ui/browsers/views/ScaleFiles.h"

#include "foundation/files/OutsideXml.h"
#include "foundation/files/ReplaceWhole.h"

namespace scale
{
std::unique_ptr<Scale> readScaleFile(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxScaleFileBytes)
        return nullptr;

    auto stream = file.createInputStream();

    if (stream == nullptr)
        return nullptr;

    // The size is asked again through the stream: the file may have grown since.
    juce::MemoryBlock bytes;
    // Asking for one byte more than the limit makes an oversized file show: 65536 bytes pass,
    // while a longer file gives a read of 65537 and is refused.
    const auto read = stream->readIntoMemoryBlock(bytes, maxScaleFileBytes + 1);

    if (read == 0 || static_cast<juce::int64>(read) > maxScaleFileBytes)
        return nullptr;

    auto root = xml::parseOutsideDocument(bytes.getData(), bytes.getSize());

    if (root == nullptr)
        return nullptr;

    return Scale::fromXml(root.get());
}

std::vector<std::unique_ptr<Scale>> readScaleFolder(const juce::File& folder)
{
    std::vector<std::unique_ptr<Scale>> scales;

    if (!folder.isDirectory())
        return scales;

    int looked = 0;

    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*.scale", juce::File::findFiles))
    {
        // Counts files tried, not scales gained, so a folder of unreadable files also stops at the
        // limit.
        if (++looked > maxListedScaleFiles)
            break;

        if (auto scale = readScaleFile(entry.getFile()))
            scales.push_back(std::move(scale));
    }

    return scales;
}

bool writeScaleFile(const Scale& scale, const juce::File& file)
{
    if (file.isDirectory() || !file.hasWriteAccess())
        return false;

    const auto element = Scale::toXml(scale);
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    const auto text = element->toString(format);

    return filesystem::replaceWhole(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::File proposedScaleFile(const juce::File& folder, const juce::String& scaleName)
{
    // Leading dots would make a hidden file, or with nothing after them leave the folder or name it.
    auto name = juce::File::createLegalFileName(scaleName).trim().trimCharactersAtStart(".");

    if (name.isEmpty())
        name = "scale";

    const auto file = folder.getChildFile(name).withFileExtension(".scale");
    // On Unix-like systems JUCE takes a name starting with "~" as a path of its own, so the result
    // can lie outside the folder; "scale.scale" is proposed then.
    return file.getParentDirectory() == folder ? file : folder.getChildFile("scale.scale");
}

} // namespace scale
