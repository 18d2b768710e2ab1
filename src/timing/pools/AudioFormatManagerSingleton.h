#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

namespace audio
{
/**
    The process-wide audio format manager shared by the export options, the
    recorder, the export settings and the audio pool view. It knows JUCE's
    basic formats in this order: "WAV file" (the default), "AIFF file",
    "FLAC file" and "Ogg-Vorbis file".

    Created on first use under a process-wide lock, from any thread, and
    deleted at shutdown with the other juce::DeletedAtShutdown objects.
*/
class AudioFormatManagerSingleton : private juce::DeletedAtShutdown
{
public:
    ~AudioFormatManagerSingleton() override;

    /** The instance, created when there is none yet. Any thread. */
    static AudioFormatManagerSingleton& getInstance();

    /** Formats are only read after construction; reading is safe from any thread. */
    juce::AudioFormatManager& getManager() noexcept { return manager; }

private:
    AudioFormatManagerSingleton();

    juce::AudioFormatManager manager;

    JUCE_DECLARE_NON_COPYABLE(AudioFormatManagerSingleton)
};
} // namespace audio
