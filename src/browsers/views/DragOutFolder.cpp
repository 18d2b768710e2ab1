/*
 * Creates a private temporary folder on the first request, hands out the same one while it still
 * exists on disk, and deletes it together with its owner.
 */
#include "browsers/views/DragOutFolder.h"

#include <sys/stat.h>

namespace
{
class SharedFolder : public juce::DeletedAtShutdown
{
public:
    DragOutFolder folder{juce::File::getSpecialLocation(juce::File::tempDirectory)};
};
} // namespace

DragOutFolder::DragOutFolder(juce::File parentFolder) : parent(std::move(parentFolder)) {}

DragOutFolder::~DragOutFolder()
{
    if (folder != juce::File())
        folder.deleteRecursively(false);
}

juce::File DragOutFolder::get()
{
    if (folder != juce::File() && folder.isDirectory())
        return folder;

    // No usable folder is left, so the stored path is cleared first; if all 100 attempts fail, the
    // caller gets an empty File rather than a stale path.
    folder = juce::File();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto candidate = parent.getChildFile(
            "tavrelion-drag-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));

        // mkdir fails on a name that exists, link or not, so the folder is new and ours.
        if (mkdir(candidate.getFullPathName().toRawUTF8(), 0700) == 0)
        {
            folder = candidate;
            break;
        }
    }

    return folder;
}

DragOutFolder& DragOutFolder::getShared()
{
    // DeletedAtShutdown deletes the object when JUCE shuts down, which also removes the folder
    // from disk.
    static SharedFolder* shared = new SharedFolder();
    return shared->folder;
}
