#pragma once

#include "foundation/Broadcaster.h"

#include <juce_core/juce_core.h>

namespace audio
{
class AudioPool;

/**
    One recorded file listed in the audio pool: the pool owns it and deletes
    it through the virtual destructor. The pool view adds its preview and
    property sheet on top. Message thread, or the recorder's thread while it
    holds the message-manager lock.
*/
class AudioFile : public Broadcaster
{
public:
    AudioFile(AudioPool& pool, const juce::String& path);
    ~AudioFile() override = default;

    juce::String getPath() const { return path; }
    AudioPool& getPool() const noexcept { return pool; }

private:
    AudioPool& pool;
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE(AudioFile)
};
} // namespace audio
