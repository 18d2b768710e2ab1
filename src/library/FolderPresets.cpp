#include "library/FolderPresets.h"

#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "foundation/files/OutsideXml.h"
#include "foundation/files/PresetFileReaders.h"

namespace presetfinder
{
namespace
{
constexpr int tagLength = 6;

bool hasUserTag(const juce::String& location)
{
    return filesystem::isUserPath(location) || filesystem::isUserBankPath(location) ||
           filesystem::isUserFxpPath(location) || filesystem::isUserFxbPath(location);
}

// The library's resolver names files below a tag; a user tag alone is the
// "Presets" folder itself.
juce::File resolveFolder(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem)
{
    if (!hasUserTag(taggedFolder))
        return {};

    const auto path = taggedFolder.length() == tagLength ? fileSystem.getFolder("Presets")
                                                         : fileSystem.resolve(taggedFolder);

    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return {};

    return juce::File(path);
}

std::vector<juce::File> filesOf(const juce::File& folder, const juce::String& pattern)
{
    std::vector<juce::File> files;

    for (const auto& item : juce::RangedDirectoryIterator(folder, false, pattern, juce::File::findFiles))
        if (!item.isHidden())
            files.push_back(item.getFile());

    return files;
}

PresetEntry makeEntry(const juce::XmlElement& attributes, const juce::String& path, const juce::String& place,
                      int kind, bool inBank, const juce::File& file)
{
    PresetEntry entry;
    entry.path = path;
    entry.place = place;
    entry.name = attributes.getStringAttribute("Name");
    entry.tags = attributes.getStringAttribute("Tags");
    entry.author = attributes.getStringAttribute("Author");
    entry.notes = attributes.getStringAttribute("Notes");
    entry.kind = kind;
    entry.inBank = inBank;
    entry.isUser = true;
    entry.modified = file.getLastModificationTime().toMilliseconds();
    return entry;
}

bool isOwnDocument(const juce::XmlElement& element)
{
    return filesystem::isOwnApplication(element.getStringAttribute("Application"));
}

void addXmlPresets(const juce::File& folder, const juce::String& place, const juce::String& rest,
                   std::vector<PresetEntry>& result)
{
    auto files = filesOf(folder, "*.xml");
    std::stable_sort(files.begin(), files.end(),
                     [](const juce::File& a, const juce::File& b)
                     { return a.getFileName().toLowerCase() < b.getFileName().toLowerCase(); });

    for (auto& file : files)
    {
        juce::MemoryBlock text;

        if (!file.loadFileAsData(text) || text.isEmpty())
            continue;

        // The outer element first: only banks need the whole document.
        const auto outer =
            xml::parseOutsideDocument(text.getData(), text.getSize(), xml::Extent::outerElementOnly);

        if (outer == nullptr || !isOwnDocument(*outer))
            continue;

        const auto fileName = file.getFileName();

        if (outer->hasTagName("Bank"))
        {
            const auto bank = xml::parseOutsideDocument(text.getData(), text.getSize());

            if (bank == nullptr)
                continue;

            int number = 0;

            for (auto* child : bank->getChildIterator())
                if (child->getStringAttribute("Name").isNotEmpty())
                    result.push_back(
                        makeEntry(*child, "[UsBk]" + rest + "/" + fileName + "/" + juce::String(++number),
                                  place, PresetEntry::userBankProgram, true, file));
        }
        else if (outer->hasTagName("Program") && outer->getStringAttribute("Name").isNotEmpty())
        {
            result.push_back(makeEntry(*outer, "[User]" + rest + "/" + fileName, place,
                                       PresetEntry::userPreset, false, file));
        }
    }
}

void addFxbPresets(const juce::File& folder, const juce::String& place, const juce::String& rest,
                   std::vector<PresetEntry>& result)
{
    for (auto& file : filesOf(folder, "*.fxb"))
    {
        const auto state = filesystem::readFxbChunk(file.getFullPathName());

        if (state == nullptr || !isOwnDocument(*state))
            continue;

        const auto base = "[UsFb]" + rest + "/" + file.getFileName() + "/";

        if (state->hasTagName("Bank"))
        {
            int number = 0;

            for (auto* child : state->getChildIterator())
                if (child->getStringAttribute("Name").isNotEmpty())
                    result.push_back(makeEntry(*child, base + juce::String(++number), place,
                                               PresetEntry::fxbBankProgram, true, file));
        }
        else if (state->hasTagName("Program") && state->getStringAttribute("Name").isNotEmpty())
        {
            result.push_back(makeEntry(*state, base + "0", place, PresetEntry::fxProgram, false, file));
        }
    }
}

void addFxpPresets(const juce::File& folder, const juce::String& place, const juce::String& rest,
                   std::vector<PresetEntry>& result)
{
    for (auto& file : filesOf(folder, "*.fxp"))
    {
        const auto state = filesystem::readFxpChunk(file.getFullPathName());

        if (state != nullptr && isOwnDocument(*state) && state->hasTagName("Program") &&
            state->getStringAttribute("Name").isNotEmpty())
            result.push_back(makeEntry(*state, "[UsFp]" + rest + "/" + file.getFileName(), place,
                                       PresetEntry::fxProgram, false, file));
    }
}

} // namespace

void addFolderPresets(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem,
                      std::vector<PresetEntry>& result)
{
    if (taggedFolder.length() < tagLength)
        return;

    const auto folder = resolveFolder(taggedFolder, fileSystem);

    if (!folder.isDirectory())
        return;

    const auto rest = taggedFolder.substring(tagLength);
    addXmlPresets(folder, taggedFolder, rest, result);
    addFxbPresets(folder, taggedFolder, rest, result);
    addFxpPresets(folder, taggedFolder, rest, result);
}

} // namespace presetfinder
