/*
 * Represents one pooled recording by its path, reads its format on demand and renames it on disk.
 * A typed name goes through targetForName() to become a full path, which rename() then checks and
 * moves to. The path member changes only after the audio has moved, so a refused rename leaves the
 * entry pointing at its file.
 */
#include "timing/pools/AudioFile.h"

#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPool.h"

namespace audio
{
namespace
{
juce::String thumbnailPathOf(const juce::File& audio)
{
    return audio.withFileExtension("thumb").getFullPathName();
}
} // namespace

AudioFile::AudioFile(AudioPool& owner, const juce::String& fullPath) : pool(owner), path(fullPath)
{
    settings.addDefaultOpenGroup("General");
}

AudioFile::~AudioFile() = default;

juce::String AudioFile::getName() const
{
    return juce::File(path).getFileNameWithoutExtension();
}

juce::String AudioFile::getThumbnailPath() const
{
    return thumbnailPathOf(juce::File(path));
}

AudioFile::Info AudioFile::getInfo()
{
    // A failed read also leaves an Info behind, so it is not repeated here; only loadInfo() tries
    // again.
    if (info == nullptr)
        loadInfo();

    return *info;
}

void AudioFile::loadInfo()
{
    // Starting from a fresh Info means each early return below leaves the defaults, never values
    // of an earlier read.
    info = std::make_unique<Info>();
    const juce::File file(path);

    if (!file.existsAsFile())
        return;

    auto& manager = AudioFormatManagerSingleton::getInstance().getManager();
    std::unique_ptr<juce::AudioFormatReader> reader(manager.createReaderFor(file));

    if (reader == nullptr)
        return;

    info->numChannels = static_cast<int>(reader->numChannels);
    info->sampleRate = reader->sampleRate;
    info->bitsPerSample = static_cast<int>(reader->bitsPerSample);
    info->lengthInSamples = reader->lengthInSamples;
    info->formatName = reader->getFormatName();
}

std::optional<juce::File> AudioFile::targetForName(const juce::String& typed) const
{
    const auto name = juce::File::createLegalFileName(typed);

    // Dots alone would name the folder or its parent once the extension is put on.
    if (name.isEmpty() || name.containsOnly("."))
        return std::nullopt;

    const juce::File file(path);
    const auto extension = file.getFileExtension();
    // Only the last dot counts: for a .wav file, "take.2.mp3" gives "take.2.wav" and "take" gives
    // "take.wav".
    const auto stem = name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;

    // A name such as ".wav" has nothing before its last dot.
    if (stem.isEmpty())
        return std::nullopt;

    return file.getParentDirectory().getChildFile(stem + extension);
}

bool AudioFile::rename(const juce::File& newPath)
{
    const juce::File current(path);

    if (newPath == current)
        return current.existsAsFile();

    if (!pool.isTrustedFile(path) || !pool.isTrustedFile(newPath.getFullPathName()))
        return false;

    if (!current.existsAsFile() || newPath.exists())
        return false;

    // Both thumbnail paths are worked out before the move, while path still holds the old name.
    const juce::File oldThumbnail(getThumbnailPath());
    const juce::File newThumbnail(thumbnailPathOf(newPath));

    // The two thumbnails are the same file when only the extension changes, so an existing one is
    // then no obstacle.
    if (newThumbnail.exists() && newThumbnail != oldThumbnail)
        return false;

    if (!current.moveFileTo(newPath))
        return false;

    // The audio has moved by now, so the rename counts as done even if the thumbnail cannot
    // follow.
    if (oldThumbnail.existsAsFile() && newThumbnail != oldThumbnail)
        oldThumbnail.moveFileTo(newThumbnail);

    path = newPath.getFullPathName();
    return true;
}
} // namespace audio
