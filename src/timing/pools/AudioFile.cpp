#include "timing/pools/AudioFile.h"

namespace audio
{
AudioFile::AudioFile(AudioPool& owner, const juce::String& fullPath) : pool(owner), path(fullPath)
{
    settings.addDefaultOpenGroup("General");
}

AudioFile::~AudioFile() = default;
} // namespace audio
