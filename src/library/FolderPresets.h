#pragma once

#include "library/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace filesystem
{
class FileSystem;
}

namespace presetfinder
{

/**
    Where a listing puts what it finds, and whether it should stop early. The
    listing asks shouldStop() before each file and each bank program.
*/
class PresetSink
{
public:
    virtual ~PresetSink() = default;
    virtual void found(PresetEntry entry) = 0;
    virtual bool shouldStop() const { return false; }
};

/** Preset files larger than this are skipped unread: the program writes far smaller ones. */
constexpr juce::int64 maxPresetFileSize = 32 * 1024 * 1024;

/**
    Lists the presets of one folder of the user's library (not its
    subfolders), given as a tagged path ("[User]" or "[User]/Sub"): first the
    ".xml" presets and the programs of ".xml" banks in file-name order (letter
    case ignored), then the ".fxb" and then the ".fxp" files in directory
    order. Files of other products, unreadable, oversized or malformed files
    and programs without a name are skipped; a folder that cannot be resolved
    inside the library gives nothing.

    Reads the files synchronously on the calling thread; never throws.
*/
void addFolderPresets(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem,
                      PresetSink& sink);

/** The same, appending everything to the vector. */
void addFolderPresets(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem,
                      std::vector<PresetEntry>& result);

/** The folder a tagged user folder names, or none when it lies outside the library. */
juce::File resolveUserFolder(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem);

} // namespace presetfinder
