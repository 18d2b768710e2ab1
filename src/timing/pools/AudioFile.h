#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_core/juce_core.h>

namespace audio
{
class AudioPool;

/**
    One recorded file listed in the audio pool: the pool owns it and deletes
    it through the virtual destructor. Its property sheet ("Audio File") is
    made by the pool view, which builds on this; the sheet's open groups live
    here ("General" open by default) for as long as the entry does. Message
    thread, or the recorder's thread while it holds the message-manager lock.
*/
class AudioFile : public Broadcaster
{
public:
    AudioFile(AudioPool& pool, const juce::String& path);
    ~AudioFile() override;

    PropertiesSettings& getPropertiesSettings() noexcept { return settings; }

    juce::String getPath() const { return path; }
    AudioPool& getPool() const noexcept { return pool; }

private:
    AudioPool& pool;
    juce::String path;
    PropertiesSettings settings;

    JUCE_DECLARE_NON_COPYABLE(AudioFile)
};
} // namespace audio
