/*
 * Turns library folder names and tagged locations into absolute paths. getFolder finds the place
 * on disk and creates it when missing; resolve picks the folder for a tag and appends the rest of
 * the location; getCompanionFolder starts from what resolve returns. An empty string from one step
 * is passed on as the failure of the next.
 */
#include "foundation/files/FileSystemImpl.h"

#include "foundation/files/Locations.h"
#include "foundation/settings/ProductInfo.h"

namespace filesystem
{
namespace
{
// A path below a library folder: segments separated by "/", none of them
// empty, "." or "..". Anything else could name a place outside the folder.
bool isContainedPath(const juce::String& path)
{
    if (path.isEmpty())
        return false;

    // Splitting keeps empty tokens, so "a//b" yields an empty middle segment and "/a" an empty
    // first one; both are refused.
    for (auto& segment : juce::StringArray::fromTokens(path, "/", {}))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;

    return true;
}
} // namespace

FileSystemImpl::FileSystemImpl(const juce::String& root, const BaseFolders& baseFolders)
    : libraryRoot(root), folders(baseFolders)
{
}

juce::String FileSystemImpl::getFolder(const juce::String& relative) const
{
    if (!isContainedPath(relative))
        return {};

    const auto productPath = juce::String(product::name) + "/" + relative;
    juce::File candidate;

    if (libraryRoot.isNotEmpty())
    {
        // An absolute root is used as it stands, while a relative one such as "Music" is placed
        // below the home folder.
        candidate = juce::File::isAbsolutePath(libraryRoot)
                        ? juce::File(libraryRoot).getChildFile(productPath)
                        : folders.home.getChildFile(libraryRoot).getChildFile(productPath);
    }
    else
    {
        const auto older = folders.home.getChildFile(".Sorvix").getChildFile(productPath);
        // Decided anew for each sub-folder, so "Presets" may lie in the older place while
        // "Partsets" lies in the data folder.
        candidate =
            older.exists() ? older : folders.data.getChildFile(product::maker).getChildFile(productPath);
    }

    if (candidate.isDirectory())
        return candidate.getFullPathName();

    return candidate.createDirectory().wasOk() ? candidate.getFullPathName() : juce::String();
}

bool FileSystemImpl::isDirectory(const juce::String& path) const
{
    // Tested first because juce::File expects an absolute path and asserts on a relative one in
    // debug builds.
    return juce::File::isAbsolutePath(path) && juce::File(path).isDirectory();
}

juce::String FileSystemImpl::resolve(const juce::String& location) const
{
    juce::String folder;

    if (isUserPath(location) || isUserBankPath(location) || isUserFxpPath(location) ||
        isUserFxbPath(location))
        folder = "Presets";
    else if (isPartsetPath(location))
        folder = "Partsets";
    else
        return {};

    // The accepted tags are all six characters long, so "[User]/Sub/A.xml" leaves "/Sub/A.xml". A
    // bare "[User]" or "[User]x" fails the slash test, and the slash is cut off for the check
    // because it would count as an empty segment.
    const auto rest = location.substring(6);

    if (!rest.startsWithChar('/') || !isContainedPath(rest.substring(1)))
        return {};

    const auto base = getFolder(folder);
    // The rest still has its leading slash, so plain joining is enough. The file itself need not
    // exist.
    return base.isNotEmpty() ? base + rest : juce::String();
}

juce::String FileSystemImpl::getCompanionFolder(const juce::String& location) const
{
    if (!location.endsWithIgnoreCase(".xml"))
        return {};

    const auto path = resolve(location);

    if (path.isEmpty())
        return {};

    const juce::File file(path);
    // "[User]/Sub/A.xml" becomes the path of "Sub/A" below the presets folder.
    return file.getParentDirectory().getChildFile(file.getFileNameWithoutExtension()).getFullPathName();
}

std::unique_ptr<FileSystemImpl> createFileSystem(const juce::String& libraryRoot)
{
    return std::make_unique<FileSystemImpl>(libraryRoot, BaseFolders::fromEnvironment());
}

} // namespace filesystem
