/*
 * Stores the owning pool by reference and copies the path.
 */
#include "timing/AudioFile.h"

namespace audio
{
AudioFile::AudioFile(AudioPool& owner, const juce::String& fullPath) : pool(owner), path(fullPath) {}
} // namespace audio
