/*
 * Turns one tagged folder of the user's library into preset entries. The tagged path is resolved
 * to a real directory, then three passes over its .xml, .fxb and .fxp files parse each file, keep
 * it when its root element names the own application, and hand an entry for each named program to
 * a PresetSink. An entry's path joins a tag for the kind of file, the folder text after the
 * caller's tag, the file name and, where needed, a number. The sink is the only thing the passes
 * share: it receives the results and can end the listing early.
 */
#include "library/FolderPresets.h"

#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "foundation/files/OutsideXml.h"
#include "foundation/files/PresetFileReaders.h"

namespace presetfinder
{
namespace
{
// The length of tags such as "[User]" and "[UsBk]", brackets included. Splitting a tagged path
// into tag and rest relies on it, so a tag of another length would break both.
constexpr int tagLength = 6;

bool hasUserTag(const juce::String& location)
{
    return filesystem::isUserPath(location) || filesystem::isUserBankPath(location) ||
           filesystem::isUserFxpPath(location) || filesystem::isUserFxbPath(location);
}

std::vector<juce::File> filesOf(const juce::File& folder, const juce::String& pattern)
{
    std::vector<juce::File> files;

    // The size comes from the directory entry, so an oversized file is dropped without being
    // opened. A file of exactly maxPresetFileSize still passes.
    for (const auto& item : juce::RangedDirectoryIterator(folder, false, pattern, juce::File::findFiles))
        if (!item.isHidden() && item.getFileSize() <= maxPresetFileSize)
            files.push_back(item.getFile());

    return files;
}

// Adapts a vector to the sink interface. It keeps the inherited shouldStop(), which answers false,
// so a listing into a vector runs to its end. The vector is borrowed and must outlive the
// collector.
class Collector : public PresetSink
{
public:
    explicit Collector(std::vector<PresetEntry>& r) : result(r) {}
    void found(PresetEntry entry) override { result.push_back(std::move(entry)); }

private:
    std::vector<PresetEntry>& result;
};

// The element is a bank's child or the root of a single program; attributes it lacks become empty
// strings. The path and the place may carry different tags: a bank listed under "[User]/Sub" gives
// paths starting with "[UsBk]/Sub", while the place stays "[User]/Sub". The time is that of the
// whole file, as programs in a bank have none of their own here.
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
                   PresetSink& sink)
{
    auto files = filesOf(folder, "*.xml");
    // Directory order depends on the file system, so the names are sorted in lower case. The
    // stable sort leaves names that differ only in case in the order they were found.
    std::stable_sort(files.begin(), files.end(),
                     [](const juce::File& a, const juce::File& b)
                     { return a.getFileName().toLowerCase() < b.getFileName().toLowerCase(); });

    for (auto& file : files)
    {
        if (sink.shouldStop())
            return;

        juce::MemoryBlock text;

        // Read at most one byte past the limit: a file that grew meanwhile is still skipped.
        if (auto in = file.createInputStream())
            in->readIntoMemoryBlock(text, maxPresetFileSize + 1);

        // A file that could not be opened also ends here, because its block stays empty.
        if (text.isEmpty() || (juce::int64)text.getSize() > maxPresetFileSize)
            continue;

        // The outer element first: only banks need the whole document.
        const auto outer =
            xml::parseOutsideDocument(text.getData(), text.getSize(), xml::Extent::outerElementOnly);

        if (outer == nullptr || !isOwnDocument(*outer))
            continue;

        const auto fileName = file.getFileName();

        if (outer->hasTagName("Bank"))
        {
            // The first parse gave only the outer element, so the same bytes are parsed again for
            // the children. This can still fail although the outer element was readable.
            const auto bank = xml::parseOutsideDocument(text.getData(), text.getSize());

            if (bank == nullptr)
                continue;

            // Counts named children only: with the names "A", "" and "C" the paths end in "/1" and
            // "/2".
            int number = 0;

            for (auto* child : bank->getChildIterator())
            {
                if (sink.shouldStop())
                    return;

                if (child->getStringAttribute("Name").isNotEmpty())
                    sink.found(makeEntry(*child,
                                         "[UsBk]" + rest + "/" + fileName + "/" + juce::String(++number),
                                         place, PresetEntry::userBankProgram, true, file));
            }
        }
        else if (outer->hasTagName("Program") && outer->getStringAttribute("Name").isNotEmpty())
        {
            // A single program needs no number: "Lead.xml" in "[User]/Sub" becomes
            // "[User]/Sub/Lead.xml".
            sink.found(makeEntry(*outer, "[User]" + rest + "/" + fileName, place, PresetEntry::userPreset,
                                 false, file));
        }
    }
}

// Works like the XML pass, but the reader opens the file itself and returns the document from its
// chunk, so one parse serves both banks and single programs. The files are not sorted.
void addFxbPresets(const juce::File& folder, const juce::String& place, const juce::String& rest,
                   PresetSink& sink)
{
    for (auto& file : filesOf(folder, "*.fxb"))
    {
        if (sink.shouldStop())
            return;

        const auto state = filesystem::readFxbChunk(file.getFullPathName());

        if (state == nullptr || !isOwnDocument(*state))
            continue;

        const auto base = "[UsFb]" + rest + "/" + file.getFileName() + "/";

        if (state->hasTagName("Bank"))
        {
            int number = 0;

            for (auto* child : state->getChildIterator())
            {
                if (sink.shouldStop())
                    return;

                if (child->getStringAttribute("Name").isNotEmpty())
                    sink.found(makeEntry(*child, base + juce::String(++number), place,
                                         PresetEntry::fxbBankProgram, true, file));
            }
        }
        else if (state->hasTagName("Program") && state->getStringAttribute("Name").isNotEmpty())
        {
            // The number 0 marks a single program inside an .fxb file; bank programs start at 1,
            // so the two cannot collide.
            sink.found(makeEntry(*state, base + "0", place, PresetEntry::fxProgram, false, file));
        }
    }
}

void addFxpPresets(const juce::File& folder, const juce::String& place, const juce::String& rest,
                   PresetSink& sink)
{
    for (auto& file : filesOf(folder, "*.fxp"))
    {
        if (sink.shouldStop())
            return;

        const auto state = filesystem::readFxpChunk(file.getFullPathName());

        // Only a "Program" root counts here. A document with a "Bank" root is passed over, and the
        // path ends with the file name.
        if (state != nullptr && isOwnDocument(*state) && state->hasTagName("Program") &&
            state->getStringAttribute("Name").isNotEmpty())
            sink.found(makeEntry(*state, "[UsFp]" + rest + "/" + file.getFileName(), place,
                                 PresetEntry::fxProgram, false, file));
    }
}

} // namespace

// The library's resolver names files below a tag; a user tag alone is the
// "Presets" folder itself.
juce::File resolveUserFolder(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem)
{
    if (taggedFolder.length() < tagLength || !hasUserTag(taggedFolder))
        return {};

    const auto path = taggedFolder.length() == tagLength ? fileSystem.getFolder("Presets")
                                                         : fileSystem.resolve(taggedFolder);

    // juce::File expects an absolute path, so anything else is turned away before one is built.
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return {};

    return juce::File(path);
}

void addFolderPresets(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem,
                      PresetSink& sink)
{
    const auto folder = resolveUserFolder(taggedFolder, fileSystem);

    // An unresolved folder arrives as an empty juce::File, which is no directory, so this test
    // covers it as well as a folder that does not exist.
    if (!folder.isDirectory())
        return;

    // "[User]/Sub" leaves "/Sub" and "[User]" leaves nothing. A stop in one pass does not return
    // from here: the next pass asks the sink again at its first file, so a sink that wants to stop
    // must keep answering true.
    const auto rest = taggedFolder.substring(tagLength);
    addXmlPresets(folder, taggedFolder, rest, sink);
    addFxbPresets(folder, taggedFolder, rest, sink);
    addFxpPresets(folder, taggedFolder, rest, sink);
}

void addFolderPresets(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem,
                      std::vector<PresetEntry>& result)
{
    Collector collector(result);
    addFolderPresets(taggedFolder, fileSystem, collector);
}

} // namespace presetfinder
