#pragma once

#include <juce_core/juce_core.h>

namespace filesystem
{
/** The user's library on disk (presets, partsets, fragments, scales) and the
    turning of tagged locations ("[User]/Sub/A.xml") into file paths.

    Holds no mutable state after construction: the message thread and the
    preset finder's thread use it at once. Nothing here throws; what cannot be
    found or created gives the empty text.
*/
class FileSystem
{
public:
    FileSystem() = default;
    virtual ~FileSystem() = default;

    /** The absolute path of a library sub-folder ("Presets", "Partsets/x"),
        created when missing; empty when it cannot be created or the name
        would leave the library (empty, "." or ".." segments, absolute).
    */
    virtual juce::String getFolder(const juce::String& relative) const = 0;

    virtual bool isDirectory(const juce::String& path) const = 0;

    /** The file path of a "[User]", "[UsBk]", "[UsFp]", "[UsFb]" or "[Part]"
        location; empty for every other location and for one whose path would
        leave its folder.
    */
    virtual juce::String resolve(const juce::String& location) const = 0;

    /** For a location ending in ".xml": the folder beside its file named as
        the file without extension (not created); otherwise empty.
    */
    virtual juce::String getCompanionFolder(const juce::String& location) const = 0;

    JUCE_DECLARE_NON_COPYABLE(FileSystem)
};

} // namespace filesystem
