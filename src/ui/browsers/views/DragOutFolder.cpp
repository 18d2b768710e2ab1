#include "ui/browsers/views/DragOutFolder.h"

#include <sys/stat.h>

namespace
{
/** Deleted with the toolkit's other shared objects at shutdown; made again if the toolkit starts again. */
class SharedFolder : public juce::DeletedAtShutdown
{
public:
    ~SharedFolder() override { instance = nullptr; }

    DragOutFolder folder{juce::File::getSpecialLocation(juce::File::tempDirectory)};
    static SharedFolder* instance;
};

SharedFolder* SharedFolder::instance = nullptr;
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
    if (SharedFolder::instance == nullptr)
        SharedFolder::instance = new SharedFolder();
    return SharedFolder::instance->folder;
}
