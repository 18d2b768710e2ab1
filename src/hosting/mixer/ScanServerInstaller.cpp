/*
 * Unpacks one executable from a zip held in memory into a private folder and hands back the file
 * to start. install locates the folder and the zip, then installFrom checks the folder, reads the
 * entry and writes it only when the copy on disk differs. Every failure ends as an empty
 * juce::File, so callers have one result to test.
 */
#include "hosting/mixer/ScanServerInstaller.h"

#include "foundation/files/FileSystem.h"
#include "foundation/logging/InstanceLog.h"
#include "foundation/resources/SharedResources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace scanserver
{
namespace
{
const char* const entryName = "quorlet_i386";

void note(logging::InstanceLog* log, const juce::String& text)
{
    if (log != nullptr)
        log->log(text);
}

/** A real folder of ours that only we can write, made so when it is ours but open to others. */
bool isPrivateFolder(const juce::File& folder)
{
    // lstat does not follow links, so a symbolic link to a directory fails S_ISDIR and is refused.
    struct stat info
    {
    };
    const auto path = folder.getFullPathName().toRawUTF8();
    if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;

    // Mode 0755 masked with 0077 leaves 0055, so chmod narrows it to 0700; 0700 leaves nothing and
    // needs no call.
    return (info.st_mode & 0077) == 0 || chmod(path, 0700) == 0;
}

bool holdsExactly(const juce::File& target, const juce::MemoryBlock& bytes)
{
    struct stat info
    {
    };
    if (lstat(target.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;

    juce::MemoryBlock installed;
    // The size from lstat is compared first, so a file of another length is rejected without being
    // read.
    return (juce::int64)info.st_size == (juce::int64)bytes.getSize() && target.loadFileAsData(installed) &&
           installed == bytes;
}

/** Writes beside the target and renames over it, so a server still running from the old copy keeps its file.
 */
bool replaceWith(const juce::File& target, const juce::MemoryBlock& bytes)
{
    const auto temporary = target.getSiblingFile(target.getFileName() + ".part");
    temporary.deleteFile();
    // The mode is set before the rename, so the target name never shows a new file that cannot be
    // executed yet.
    const bool written =
        temporary.replaceWithData(bytes.getData(), bytes.getSize()) &&
        chmod(temporary.getFullPathName().toRawUTF8(), 0700) == 0 &&
        rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!written)
        temporary.deleteFile();
    return written;
}
} // namespace

juce::File installFrom(const juce::MemoryBlock& zipBytes, const juce::File& folder, logging::InstanceLog* log)
{
    if (!isPrivateFolder(folder))
        return {};

    // The stream reads zipBytes in place without copying, so the block must outlive both stream
    // and zip.
    juce::MemoryInputStream stream(zipBytes, false);
    juce::ZipFile zip(stream);
    const auto index = zip.getIndexOfFileName(entryName);
    if (index < 0)
        return {};

    juce::MemoryBlock entryBytes;
    {
        std::unique_ptr<juce::InputStream> entry(zip.createStreamForEntry(index));
        if (entry == nullptr)
            return {};
        entry->readIntoMemoryBlock(entryBytes);
    }

    const auto target = folder.getChildFile(entryName);
    if (holdsExactly(target, entryBytes))
        return target;

    note(log, "Installing plug-in server to " + target.getFullPathName());
    if (!replaceWith(target, entryBytes))
    {
        note(log, "Failed to install plug-in server");
        return {};
    }

    // Cosmetic only: holdsExactly compares size and bytes, not the time.
    target.setLastModificationTime(zip.getEntry(index)->fileTime);
    note(log, "Plug-in server installed");
    return target;
}

juce::File install(filesystem::FileSystem* library, logging::InstanceLog* log)
{
    if (library == nullptr)
        return {};

    const juce::File folder(library->getFolder("Resources"));
    if (!folder.isDirectory())
        return {};

    // Exceptions derived from std::exception stop here and become the same empty result as the
    // other failures.
    try
    {
        auto* resources = SharedResources::getInstance();
        if (resources == nullptr)
            return {};

        const auto zip = resources->getFile("linux32/quorlet.zip");
        return installFrom(juce::MemoryBlock(zip.data, zip.size), folder, log);
    }
    catch (const std::exception& e)
    {
        note(log, e.what());
        note(log, "Failed to install plug-in server");
        return {};
    }
}

} // namespace scanserver
