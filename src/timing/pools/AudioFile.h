#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace audio
{
class AudioPool;

/**
    One recorded file listed in the audio pool: the pool owns it and deletes
    it through the virtual destructor. Its property sheet ("Audio File") is
    made by the pool view, which builds on this; the sheet's open groups live
    here ("General" open by default) for as long as the entry does. Message
    thread, or the recorder's thread while it holds the message-manager lock.

    The path comes from a document or from the recorder. Only a file in one
    of the pool's trusted folders (AudioPool::isTrustedFile) is ever renamed;
    the views likewise write no thumbnail beside, and trash nothing outside,
    those folders.
*/
class AudioFile : public Broadcaster
{
public:
    /** The file's format as its reader tells it; the defaults when it cannot be read. */
    struct Info
    {
        int numChannels = 0;
        juce::String formatName;
        double sampleRate = 44100.0;
        int bitsPerSample = 16;
        juce::int64 lengthInSamples = 0;
    };

    AudioFile(AudioPool& pool, const juce::String& path);
    ~AudioFile() override;

    PropertiesSettings& getPropertiesSettings() noexcept { return settings; }

    juce::String getPath() const { return path; }
    AudioPool& getPool() const noexcept { return pool; }

    /** The file name without folder and extension. */
    juce::String getName() const;
    /** The path with its extension replaced by "thumb": where the view keeps the file's waveform. */
    juce::String getThumbnailPath() const;

    /** The format, read on the first call and kept for the entry's life (renames included). */
    Info getInfo();
    /** Reads the format again through the shared format manager. */
    void loadInfo();

    /**
        Where a name typed for the file leads: the name made legal as a file
        name, in the file's folder, with the file's own extension in place of
        whatever followed its last dot. None when nothing of the name is left.
    */
    std::optional<juce::File> targetForName(const juce::String& typed) const;

    /**
        Moves the audio file to the new path and its thumbnail file beside it;
        true when the audio now lives there (the same path counts). Refused,
        changing nothing: a file outside the pool's trusted folders, a target
        outside them, a target or target thumbnail that already exists (no
        rename replaces another file), a missing file, a failed move.
    */
    bool rename(const juce::File& newPath);

private:
    AudioPool& pool;
    juce::String path;
    PropertiesSettings settings;
    std::unique_ptr<Info> info;

    JUCE_DECLARE_NON_COPYABLE(AudioFile)
};
} // namespace audio
