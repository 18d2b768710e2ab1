/*
 * Keeps a confirmed folder for recordings apart from a proposal that only seeds the folder dialog
 * and the saved document. A loaded path goes through the trust check and ends up as one or the
 * other, while a pick in the dialog first joins the trusted folders and then becomes the folder.
 * Arming looks at the confirmed folder alone, so a mere proposal still leads to the prompt. The
 * lock covers the two folder strings and the picked folders; the file list, recording flag and
 * thumbnail height are outside it and rely on the message thread.
 */
#include "timing/pools/AudioPool.h"

#include "foundation/files/XmlHelpers.h"
#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/RecordingPrompts.h"

#include <boost/ptr_container/exception.hpp>

#include <algorithm>

namespace audio
{
namespace
{
// ".." and "." would let a path that names a trusted folder lead elsewhere.
bool isPlainAbsolutePath(const juce::String& path)
{
    if (!juce::File::isAbsolutePath(path))
        return false;

    // Whole components are compared: "/home/me/../x" yields the token ".." and is refused, while
    // "/home/a..b" passes.
    juce::StringArray parts;
    parts.addTokens(path, "/", {});

    return !parts.contains("..") && !parts.contains(".");
}

bool isAtOrBelow(const juce::File& file, const juce::File& root)
{
    // An unset root matches nothing, so a pool built without a library trusts only folders the
    // user has picked.
    return root != juce::File() && (file == root || file.isAChildOf(root));
}
} // namespace

AudioPool::AudioPool(Places placesToUse) : places(std::move(placesToUse)) {}

AudioPool::~AudioPool() = default;

void AudioPool::setRecordingFlag(bool shouldRecord)
{
    if (shouldRecord == recording)
        return;

    recording = shouldRecord;
    broadcast();
}

juce::String AudioPool::getFolder() const
{
    const juce::ScopedLock sl(lock);
    return folder;
}

juce::String AudioPool::getProposedFolder() const
{
    const juce::ScopedLock sl(lock);
    return proposedFolder;
}

void AudioPool::setFolder(const juce::String& newFolder)
{
    {
        const juce::ScopedLock sl(lock);
        // Cleared here because adoptFolder() returns early for an unchanged folder, and the
        // proposal has to go even then.
        proposedFolder = {};
    }

    adoptFolder(newFolder);
}

void AudioPool::adoptFolder(const juce::String& newFolder)
{
    const juce::ScopedLock sl(lock);

    if (newFolder == folder)
        return;

    folder = newFolder;
    broadcast();
}

bool AudioPool::isTrustedFolder(const juce::String& path) const
{
    if (!isPlainAbsolutePath(path))
        return false;

    const juce::File candidate(path);

    if (isAtOrBelow(candidate, places.library))
        return true;

    const juce::ScopedLock sl(lock);
    // A picked folder must match exactly; its subfolders are not trusted, unlike those of the
    // library.
    return userFolders.contains(candidate);
}

bool AudioPool::isTrustedFile(const juce::String& path) const
{
    // juce::File drops a trailing slash, so "/a/b/" would otherwise be taken for a file "b" in
    // "/a".
    if (!isPlainAbsolutePath(path) || path.endsWithChar('/'))
        return false;

    return isTrustedFolder(juce::File(path).getParentDirectory().getFullPathName());
}

bool AudioPool::chooseFolder(RecordingPrompts& prompts)
{
    auto startPath = getFolder();

    if (startPath.isEmpty())
        startPath = getProposedFolder();

    // The proposal comes from a document and may be relative or contain "..", in which case the
    // dialog starts at home.
    const auto start = isPlainAbsolutePath(startPath) ? juce::File(startPath) : places.home;
    const auto chosen = prompts.chooseDirectory("Pick Audio Pool folder", start);

    if (!chosen.has_value() || !chosen->isDirectory() || !chosen->hasWriteAccess())
        return false;

    // AutoPath and the trusted list change before setFolder() broadcasts, so listeners see the
    // completed pick.
    autoPath = false;

    {
        const juce::ScopedLock sl(lock);
        userFolders.addIfNotAlreadyThere(*chosen);
    }

    setFolder(chosen->getFullPathName());
    return true;
}

AudioFile* AudioPool::getFile(int index) const noexcept
{
    if (index < 0 || index >= getNumFiles())
        return nullptr;

    return files[static_cast<size_t>(index)].get();
}

bool AudioPool::containsFile(const AudioFile* file) const noexcept
{
    return std::any_of(files.begin(), files.end(), [file](const auto& f) { return f.get() == file; });
}

int AudioPool::indexOf(const AudioFile* file) const noexcept
{
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].get() == file)
            return static_cast<int>(i);

    return -1;
}

void AudioPool::addFile(std::unique_ptr<AudioFile> file)
{
    if (file == nullptr)
        throw boost::bad_pointer("Null pointer in 'push_back()'");

    files.push_back(std::move(file));
    broadcast();
}

void AudioPool::removeFile(const AudioFile* file)
{
    const auto before = files.size();
    files.erase(std::remove_if(files.begin(), files.end(), [file](const auto& f) { return f.get() == file; }),
                files.end());

    if (files.size() != before)
        broadcast();
}

bool AudioPool::doSave(juce::XmlElement& element)
{
    for (auto& file : files)
        if (file != nullptr)
            element.createNewChildElement("File")->setAttribute("Path", file->getPath());

    auto savedFolder = getFolder();

    // The proposal shares the "Path" element with the confirmed folder and nothing records which
    // it was, so the next load judges the path afresh. Picked folders are not saved either.
    if (savedFolder.isEmpty())
        savedFolder = getProposedFolder();

    xml::addChildText(element, "Path", savedFolder);
    xml::addChildText(element, "AutoPath", autoPath.load());
    xml::addChildText(element, "ThumbnailHeight", thumbnailHeight);
    return true;
}

bool AudioPool::doLoad(const juce::XmlElement& element)
{
    const auto loadedFolder = xml::getChildText(element, "Path", {});

    if (loadedFolder.isEmpty() || isTrustedFolder(loadedFolder))
    {
        setFolder(loadedFolder);
    }
    else
    {
        {
            const juce::ScopedLock sl(lock);
            proposedFolder = loadedFolder;
        }
        // setFolder() would erase the proposal just stored, so the confirmed folder is emptied
        // directly.
        adoptFolder({});
    }

    autoPath = xml::getChildBool(element, "AutoPath", true);
    thumbnailHeight = xml::getChildInt(element, "ThumbnailHeight", 40);

    // Entries bypass addFile(), which would broadcast for each one; a single broadcast follows
    // below.
    for (auto* child : element.getChildWithTagNameIterator("File"))
        files.push_back(std::make_unique<AudioFile>(*this, child->getStringAttribute("Path")));

    // The document has no say in arming: recording is off after a load.
    recording = false;
    broadcast();
    return true;
}

void AudioPool::doSetDefault()
{
    setFolder({});
    recording = false;
    autoPath = true;
    thumbnailHeight = 40;
    broadcast();
}

void AudioPool::doClear()
{
    files.clear();
    broadcast();
}

void setRecording(bool on, AudioPool& pool, RecordingPrompts& prompts)
{
    if (!on)
    {
        pool.setRecordingFlag(false);
        return;
    }

    if (pool.getFolder().isNotEmpty())
    {
        pool.setRecordingFlag(true);
        AudioFormatManagerSingleton::getInstance();
        return;
    }

    prompts.showMessage("Please select a location into which the audio files will be saved",
                        [&pool, &prompts]
                        {
                            pool.chooseFolder(prompts);

                            // Tests the folder instead of the result of chooseFolder(): a
                            // cancelled pick leaves it empty and recording off, but a folder set
                            // by other means while the message was open also counts.
                            if (pool.getFolder().isNotEmpty())
                            {
                                pool.setRecordingFlag(true);
                                AudioFormatManagerSingleton::getInstance();
                            }
                        });
}
} // namespace audio
