#pragma once

#include "library/PresetEntry.h"

#include <vector>

namespace filesystem
{
class FileSystem;
}

namespace presetfinder
{

/**
    Appends the presets of one folder of the user's library (not its
    subfolders), given as a tagged path ("[User]" or "[User]/Sub"): first the
    ".xml" presets and the programs of ".xml" banks in file-name order (letter
    case ignored), then the ".fxb" and then the ".fxp" files in directory
    order. Files of other products, unreadable or malformed files and programs
    without a name are skipped; a folder that cannot be resolved inside the
    library gives nothing.

    Reads the files synchronously on the calling thread; never throws.
*/
void addFolderPresets(const juce::String& taggedFolder, const filesystem::FileSystem& fileSystem,
                      std::vector<PresetEntry>& result);

} // namespace presetfinder
