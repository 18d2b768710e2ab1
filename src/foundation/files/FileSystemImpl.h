#pragma once

#include "foundation/settings/BaseFolders.h"
#include "foundation/files/FileSystem.h"

#include <memory>

namespace filesystem
{
/** The library as the settings name it: below "LibraryRoot"/Tavrelion when
    that is set; otherwise, per sub-folder, ~/.Sorvix/Tavrelion/<sub> when an
    older release left it there, else <data folder>/Sorvix/Tavrelion/<sub>.
*/
class FileSystemImpl : public FileSystem
{
public:
    FileSystemImpl(const juce::String& libraryRoot, const BaseFolders& folders);

    juce::String getFolder(const juce::String& relative) const override;
    bool isDirectory(const juce::String& path) const override;
    juce::String resolve(const juce::String& location) const override;
    juce::String getCompanionFolder(const juce::String& location) const override;

private:
    const juce::String libraryRoot;
    const BaseFolders folders;
};

/** A library on the user's base folders; the caller owns it. */
std::unique_ptr<FileSystemImpl> createFileSystem(const juce::String& libraryRoot);

} // namespace filesystem
