#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace audio
{
/**
    Where the mixer's "Stream to File" node sends its output: start when the
    transport begins playing, every block, stop when it stops. All three are
    called on the audio thread and must neither lock nor allocate.
*/
class AudioSink
{
public:
    virtual ~AudioSink() = default;

    virtual void start() = 0;
    /** One block of at least two channels. */
    virtual void write(const juce::AudioBuffer<float>& block) = 0;
    virtual void stop() = 0;
};
} // namespace audio
