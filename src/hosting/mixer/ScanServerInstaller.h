#pragma once

#include <juce_core/juce_core.h>

namespace filesystem
{
class FileSystem;
}
namespace logging
{
class InstanceLog;
}

/**
    Installs the scan server quorlet, carried as the entry "quorlet_i386" of
    "linux32/quorlet.zip" in the asset packages, into the library's
    "Resources" folder. The installed copy is compared byte for byte with the
    entry before every launch and replaced when it differs; folder and file
    are kept writable by the user alone, so nobody else can swap the program
    the scanner starts. Scan thread.
*/
namespace scanserver
{

/** Installs from the program's own asset packages; gives the program to start, or an empty file on failure.
 */
juce::File install(filesystem::FileSystem* library, logging::InstanceLog* log);

/** Installs the entry "quorlet_i386" of `zip` into `folder`; gives the program to start, or an empty file. */
juce::File installFrom(const juce::MemoryBlock& zip, const juce::File& folder, logging::InstanceLog* log);

} // namespace scanserver
